// The browser's half of a present. The program yields to the page on every
// present shown, until the first animation frame at or after the frame's due
// time, so the page stays responsive and the frame reaches the canvas in step
// with the display. Where animation frames come slower than the frames (a
// battery saver's 30 a second, a 50 Hz screen), that wait makes the frames
// after it late, and the screen drops them without yielding: they are drawn
// on time, and every animation frame still brings a new picture. The page
// may time the frames through Module.onPresentStart (a present begins),
// Module.onPresent (it waits) and Module.onFrame (the frame it waited for has
// come).
#include <emscripten.h>

#include <cmath>

#include "display/display_internal.hpp"

namespace {

// The bodies are JavaScript, which clang-format would lay out as C++.
// clang-format off
EM_JS(void, present_begins, (), {
    if (Module["onPresentStart"]) Module["onPresentStart"](performance.now());
});

// Waits for animation frames until one starts at or after when_ms (the times
// of performance.now()) and gives its time.
EM_ASYNC_JS(double, wait_for_frame, (double when_ms), {
    if (Module["onPresent"]) Module["onPresent"](performance.now());
    let time;
    do {
        time = await new Promise(resolve => requestAnimationFrame(resolve));
    } while (time < when_ms);
    if (Module["onFrame"]) Module["onFrame"](performance.now());
    return time;
});
// clang-format on

constexpr double NANOSECONDS_PER_MS = 1e6;

// The time of the animation frame the last present waited for.
int64_t frame_time = 0;

}  // namespace

void display_present_begins()
{
    present_begins();
}

int64_t display_now()
{
    return std::llround(emscripten_get_now() * NANOSECONDS_PER_MS);
}

void display_wait_until(int64_t when)
{
    frame_time =
        std::llround(wait_for_frame(double(when) / NANOSECONDS_PER_MS) * NANOSECONDS_PER_MS);
}

int64_t display_frame_time()
{
    return frame_time;
}
