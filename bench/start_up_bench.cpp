// The start-up's own work, everything start_up does once the window, the
// frame, the keyboard and the sound device are there: load_contents, which
// reads the font, the logo, the cylinder and the sixteen ball pictures, makes
// the strip and the scroller, and loads and pads the 25 sound files (target:
// at most 10 ms). Run from the build folder, beside gfx/ and snd/. What it
// made is released between iterations, outside the timing, so every
// iteration starts as the demo does.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "demo/demo.hpp"

namespace {

// Everything load_contents makes, released as a fresh process would not have it.
void release_contents()
{
    scroller_destroy(&scroller);
    font_destroy(&font);
    image_destroy(&logo);
    image_destroy(&cylinder);
    image_destroy(&strip);
    sample_destroy(&master);
    for (Sample*& sound : samples) sample_destroy(&sound);
    slots = {};
}

void BM_start_up_load_contents(benchmark::State& state)
{
    if (!std::filesystem::exists("gfx/font8.pbm") || !std::filesystem::exists("snd/sample-0.wav"))
        return state.SkipWithError("run from the build folder, beside gfx/ and snd/");
    frame = image_new();
    image_resize(frame, SCREEN_WIDTH, SCREEN_HEIGHT);
    for (auto _ : state) {
        if (!load_contents()) {
            state.SkipWithError("the start-up failed");
            break;
        }
        state.PauseTiming();
        release_contents();
        state.ResumeTiming();
    }
    release_contents();
    image_destroy(&frame);
}
BENCHMARK(BM_start_up_load_contents)->Unit(benchmark::kMillisecond);

}  // namespace
