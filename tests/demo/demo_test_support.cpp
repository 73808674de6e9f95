/*
 * Runs a demo part inside the test process with a script called every frame. A global test
 * environment starts the demo once for the whole program. run_part installs call_script as
 * frame_hook, which hands each frame's number to the script. run_frames ends the part by queueing
 * Space after the last wanted frame.
 */
#include "demo_test_support.hpp"

#include <gtest/gtest.h>

namespace {

std::function<void(int)> current_script;
int frame_number = 0;

void call_script(void*)
{
    if (current_script) current_script(frame_number);
    ++frame_number;
}

class DemoEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(start_up()) << "the demo could not start"; }
    // Stops the sound device before the process ends, as the program does.
    void TearDown() override { shut_down(); }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new DemoEnvironment);

}  // namespace

int run_part(void (*part)(), std::function<void(int)> script)
{
    drain_events();
    exit_request = 0;
    frame_number = 0;
    current_script = std::move(script);
    frame_hook = call_script;
    part();
    frame_hook = nullptr;
    current_script = {};
    drain_events();
    return frame_number;
}

int run_frames(void (*part)(), int frames, std::function<void(int)> script)
{
    return run_part(part, [=](int n) {
        if (script) script(n);
        if (n == frames - 1) key_down(SDLK_SPACE);
    });
}
