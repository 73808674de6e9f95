// The pace of the real program's presents at 60 frames a second, through the
// screen's own present and its clock (SDL's dummy video driver, so the run
// needs no display), over ten seconds of real time:
// - on a display without vsync, the presents return at once;
// - on a 60 Hz display with vsync, modelled as a present that returns at the
//   next refresh of a 60 Hz grid on the same clock.
// Counters: new_frames, the share of refreshes (slots of 1/60 s without
// vsync) that brought a new frame; jitter_us, the standard deviation of the
// intervals between frames; worst_us, the interval furthest from 1/60 s;
// fps, the frames a second.
//   SDL_VIDEODRIVER=dummy ./pace_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "display/screen.hpp"
#include "image/image.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int FRAMES = 600;
constexpr double PERIOD_US = 1e6 / 60;

void paced_presents(benchmark::State& state)
{
    const bool vsync = state.range(0) != 0;
    Screen* screen = screen_create();
    screen_set_mode(screen, 320, 240);
    Image* frame = image_new();
    image_resize(frame, 320, 240);
    if (!screen_is_open(screen) || frame->pixels == nullptr) {
        state.SkipWithError("no dummy window");
        return;
    }
    std::vector<double> shown;  // microseconds since the first frame
    for (auto _ : state) {
        screen_set_frame_rate(60);
        shown.clear();
        const auto start = Clock::now();
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::micro>(PERIOD_US));
        for (int i = 0; i < FRAMES; ++i) {
            image_clear(frame);
            screen_present(screen, frame);
            auto now = Clock::now();
            if (vsync) {
                // The refresh after the present.
                const auto refreshes = (now - start) / period + 1;
                std::this_thread::sleep_until(start + refreshes * period);
                now = Clock::now();
            }
            shown.push_back(std::chrono::duration<double, std::micro>(now - start).count());
        }
        screen_set_frame_rate(0);
    }
    // Which refresh (or slot) each frame came in, and the intervals.
    std::vector<long> slots;
    double sum = 0, squares = 0, worst = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        slots.push_back(std::lround(std::floor((shown[i] - shown[0]) / PERIOD_US + 0.5)));
        if (i == 0) continue;
        const double interval = shown[i] - shown[i - 1];
        sum += interval;
        squares += interval * interval;
        worst = std::max(worst, std::abs(interval - PERIOD_US));
    }
    const double count = double(shown.size() - 1);
    const double mean = sum / count;
    const long span = slots.back() - slots.front() + 1;
    const long distinct = long(std::unique(slots.begin(), slots.end()) - slots.begin());
    state.counters["new_frames"] = double(distinct) / double(span);
    state.counters["jitter_us"] = std::sqrt(std::max(0.0, squares / count - mean * mean));
    state.counters["worst_us"] = worst;
    state.counters["fps"] = 1e6 / mean;
    image_destroy(&frame);
    screen_destroy(&screen);
}

}  // namespace

BENCHMARK(paced_presents)
    ->ArgName("vsync")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
