// The demo's start-up against a sound file that looks like a WAV file but
// cannot be read as one: it must stop the demo, not play as silence.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "demo/demo.hpp"

namespace {

namespace fs = std::filesystem;

void put(std::string& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
}

// One second of 16-bit mono silence whose format chunk is followed by a LIST
// chunk naming the sound, as sound editors write them.
std::string wav_with_a_name()
{
    std::string list = "LIST";
    put(list, 30, 4);
    list += "INFOINAM";
    put(list, 18, 4);
    list += std::string("Sample of a snare\0", 18);
    std::string body = "WAVEfmt ";
    put(body, 16, 4);
    put(body, 1, 2);
    put(body, 1, 2);
    put(body, 44100, 4);
    put(body, 88200, 4);
    put(body, 2, 2);
    put(body, 16, 2);
    body += list + "data";
    put(body, 88200, 4);
    body += std::string(88200, '\0');
    std::string file = "RIFF";
    put(file, uint32_t(body.size()), 4);
    return file + body;
}

TEST(StartUpDeathTest, a_sound_file_the_wav_reader_refuses_is_named_and_ends_the_demo_with_status_2)
{
    // A copy of the data folders beside the build folder's, one sound replaced.
    // The death test runs this body again in a fresh process, so every step
    // here must bear being repeated.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path build = fs::current_path();
    const fs::path dir = build / "start_up_test_data";
    fs::create_directories(dir / "snd");
    std::error_code ignored;
    fs::create_directory_symlink(build / "gfx", dir / "gfx", ignored);
    for (int i = 0; i < 25; ++i) {
        const std::string name = "sample-" + std::to_string(i) + ".wav";
        fs::remove(dir / "snd" / name);
        if (i == 7)
            std::ofstream(dir / "snd" / name, std::ios::binary) << wav_with_a_name();
        else
            fs::create_symlink(build / "snd" / name, dir / "snd" / name);
    }

    EXPECT_EXIT(
        {
            if (chdir(dir.c_str()) != 0) std::exit(99);
            // The test program's own start-up came first: release all of it,
            // so that a leak check at exit sees only what this start-up made.
            shut_down();
            image_destroy(&logo);
            image_destroy(&cylinder);
            image_destroy(&strip);
            sample_destroy(&master);
            for (Sample*& sound : samples) sample_destroy(&sound);
            // Should the start-up pass, the first frame ends the demo at once.
            frame_hook = [](void*) { std::_Exit(3); };
            std::exit(demo_main());
        },
        testing::ExitedWithCode(2),
        "qirodemo: snd/sample-7\\.wav: missing or not a readable sound file");
    fs::remove_all(dir);
}

}  // namespace
