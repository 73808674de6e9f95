// The raster work of one demo frame against the cost of clearing a 320 × 240
// frame and copying it once: smoothing the 240-colour background list with
// radius 2, then drawing it as columns (balls part) or rows (scroller part).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "image/image.hpp"
#include "raster/raster.hpp"

namespace {

constexpr int32_t FRAME_WIDTH = 320;
constexpr int32_t FRAME_HEIGHT = 240;

struct Frame {
    Image* image = image_new();
    Frame() { image_resize(image, FRAME_WIDTH, FRAME_HEIGHT); }
    ~Frame() { image_destroy(&image); }
};

struct Background {
    Raster* raster = raster_new();
    Background()
    {
        raster_resize(raster, 240);
        for (int32_t i = 0; i < 240; ++i) raster->colours[i] = uint32_t(std::rand()) & 0xFFFFFF;
    }
    ~Background() { raster_destroy(&raster); }
};

void clear_and_copy_frame(benchmark::State& state)
{
    Frame frame, copy;
    for (auto _ : state) {
        image_clear(frame.image);
        image_copy(frame.image, copy.image);
        benchmark::DoNotOptimize(copy.image->pixels);
    }
}
BENCHMARK(clear_and_copy_frame);

void smooth_240_radius_2(benchmark::State& state)
{
    Background bars;
    for (auto _ : state) {
        raster_smooth(bars.raster, 2);
        benchmark::DoNotOptimize(bars.raster->colours);
    }
}
BENCHMARK(smooth_240_radius_2);

void draw_columns_frame(benchmark::State& state)
{
    Frame frame;
    Background bars;
    for (auto _ : state) {
        raster_draw_columns(bars.raster, frame.image);
        benchmark::DoNotOptimize(frame.image->pixels);
    }
}
BENCHMARK(draw_columns_frame);

void draw_rows_frame(benchmark::State& state)
{
    Frame frame;
    Background bars;
    for (auto _ : state) {
        raster_draw_rows(bars.raster, frame.image);
        raster_advance(bars.raster);
        benchmark::DoNotOptimize(frame.image->pixels);
    }
}
BENCHMARK(draw_rows_frame);

// The balls part's background per frame: drop a colour, smooth, draw columns.
void balls_background_frame(benchmark::State& state)
{
    Frame frame;
    Background bars;
    for (auto _ : state) {
        bars.raster->colours[std::rand() % 240] = uint32_t(std::rand()) & 0xFFFFFF;
        raster_smooth(bars.raster, 2);
        raster_draw_columns(bars.raster, frame.image);
        benchmark::DoNotOptimize(frame.image->pixels);
    }
}
BENCHMARK(balls_background_frame);

}  // namespace
