// One frame of each part, without the present, against a floor: clearing a
// 320 x 240 frame and copying it once. Run from the build folder:
//   ./frame_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// The ratio of each part to the floor is printed as the counter "x_floor",
// in elapsed time, and as "x_floor_cpu", in the processor time of the
// benchmark's thread, which time spent waiting for the processor while other
// programs run does not disturb. With repetitions the floor is the fastest
// of its runs, and besides the mean, median and spread each figure also gets
// its least value ("_min"), the run least disturbed by the rest of the
// machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "demo/demo.hpp"

namespace {

bool started()
{
    // A headless window and no sound device: only the drawing is timed.
    static const bool ok = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return start_up();
    }();
    return ok;
}

// The processor time of this thread so far, in seconds.
double thread_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The floor's time per iteration, elapsed and of the thread.
double floor_seconds = 0, floor_thread_seconds = 0;

// Times body, then records its cost relative to the floor measured first
// as the counters x_floor and x_floor_cpu.
template <typename Body>
void time_frames(benchmark::State& state, Body body)
{
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = thread_seconds();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const double c1 = thread_seconds();
    auto t1 = std::chrono::steady_clock::now();
    if (floor_seconds > 0 && floor_thread_seconds > 0 && state.iterations() > 0) {
        const double n = double(state.iterations());
        state.counters["x_floor"] =
            std::chrono::duration<double>(t1 - t0).count() / n / floor_seconds;
        state.counters["x_floor_cpu"] = (c1 - c0) / n / floor_thread_seconds;
    }
}

void balls_frame(benchmark::State& state)
{
    if (!started()) return state.SkipWithError("start-up failed");
    balls_start();
    time_frames(state, balls_draw);
    balls_end();
}

void ball_scroller_frame(benchmark::State& state)
{
    if (!started()) return state.SkipWithError("start-up failed");
    ball_scroller_start();
    scroller->speed = 4;
    // Bring the text's letters onto the strip: the scroll text starts with spaces.
    for (int n = 0; n < 200; ++n) ball_scroller_draw();
    time_frames(state, ball_scroller_draw);
    ball_scroller_end();
}

void logo_frame(benchmark::State& state)
{
    if (!started()) return state.SkipWithError("start-up failed");
    logo_start();
    time_frames(state, [] {
        logo_draw();
        draw_scope(master);
    });
    logo_end();
}

// One mixing pass of a sample event: seven filled slots added into the
// master and the sum shifted right by 3, under the audio lock.
void mixing_pass(benchmark::State& state)
{
    if (!started()) return state.SkipWithError("start-up failed");
    for (int32_t k = 0; k < SLOT_COUNT; ++k) slots[size_t(k)] = samples[size_t(k * 3)];
    for (auto _ : state) {
        mix_master();
        benchmark::ClobberMemory();
    }
    slots = {};
}

// The floor: clear the frame and copy it once. It runs first, and its time
// per iteration is what the parts are measured against.
void frame_floor(benchmark::State& state)
{
    if (!started()) return state.SkipWithError("start-up failed");
    Image* copy = image_duplicate(frame);
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = thread_seconds();
    for (auto _ : state) {
        image_clear(frame);
        image_copy(frame, copy);
        benchmark::DoNotOptimize(copy->pixels);
        benchmark::ClobberMemory();
    }
    const double c1 = thread_seconds();
    auto t1 = std::chrono::steady_clock::now();
    if (state.iterations() > 0) {
        const double n = double(state.iterations());
        const double seconds = std::chrono::duration<double>(t1 - t0).count() / n;
        const double thread = (c1 - c0) / n;
        floor_seconds = floor_seconds > 0 ? std::min(floor_seconds, seconds) : seconds;
        floor_thread_seconds =
            floor_thread_seconds > 0 ? std::min(floor_thread_seconds, thread) : thread;
    }
    image_destroy(&copy);
}

double least(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

}  // namespace

BENCHMARK(frame_floor)->Name("floor_clear_and_copy_320x240")->ComputeStatistics("min", least);
BENCHMARK(balls_frame)->ComputeStatistics("min", least);
BENCHMARK(ball_scroller_frame)->ComputeStatistics("min", least);
BENCHMARK(logo_frame)->ComputeStatistics("min", least);
BENCHMARK(mixing_pass)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);
