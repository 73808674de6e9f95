// One frame of each part in the browser, without the present: the web
// counterpart of bench/frame_bench, built by the web build and run in
// headless Chromium by `web/test/browser-test --measure`. Each part's frame
// is timed a few hundred times, after as many untimed; the medians are
// printed in microseconds, with the floor (clearing and copying a 320 x 240
// frame) as on the desktop.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "demo/demo.hpp"

namespace {

constexpr int FRAMES = 400;
volatile uint32_t sink = 0;

// The browser compiles hot code again, optimised, after a while: the first
// frames run untimed. Each sample times `per_sample` runs of body, since one
// frame alone is near the browser timer's grain (5 us where cross-origin
// isolated); the median is per run.
template <typename Body>
double median_us(Body body, int per_sample = 10)
{
    for (int i = 0; i < FRAMES; ++i) body();
    std::vector<double> times;
    for (int i = 0; i < FRAMES; ++i) {
        const double t0 = emscripten_get_now();
        for (int k = 0; k < per_sample; ++k) body();
        times.push_back((emscripten_get_now() - t0) * 1000.0 / per_sample);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* name, double us, double floor_us)
{
    std::printf("%s median %.1f us x_floor=%.2f\n", name, us, floor_us > 0 ? us / floor_us : 0.0);
}

}  // namespace

int main()
{
    if (!start_up()) return 2;
    static std::vector<uint32_t> copy(size_t(frame->width) * size_t(frame->height));
    const size_t bytes = copy.size() * 4;
    uint8_t fill = 0;
    const double floor_us = median_us(
        [&] {
            std::memset(frame->pixels, ++fill, bytes);
            std::memcpy(copy.data(), frame->pixels, bytes);
            sink = sink + copy[fill];  // every round's copy is read
        },
        20);
    report("floor_clear_and_copy_320x240", floor_us, floor_us);

    balls_start();
    report("balls_frame", median_us(balls_draw), floor_us);
    balls_end();

    ball_scroller_start();
    scroller->speed = 4;
    for (int n = 0; n < 200; ++n) ball_scroller_draw();
    report("ball_scroller_frame", median_us(ball_scroller_draw), floor_us);
    ball_scroller_end();

    logo_start();
    report("logo_frame", median_us([] {
               logo_draw();
               draw_scope(master);
           }),
           floor_us);
    logo_end();
    std::printf("done\n");
    return 0;
}
