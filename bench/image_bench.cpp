// Blitting a sprite into a frame and scaling a sprite, the two image
// operations the demo runs every frame or at every part start.
#include <benchmark/benchmark.h>

#include "image/blit.hpp"

namespace {

// A 32 × 32 ball-like sprite: a filled disc of non-zero pixels on black.
Image* make_sprite()
{
    Image* sprite = image_new();
    image_resize(sprite, 32, 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            int32_t dx = 2 * x - 31, dy = 2 * y - 31;
            if (dx * dx + dy * dy <= 32 * 32) sprite->pixels[y * 32 + x] = 0x010203u * uint32_t(x + y + 1);
        }
    return sprite;
}

void blit_sprite_into_frame(benchmark::State& state)
{
    Image* sprite = make_sprite();
    Image* frame = image_new();
    image_resize(frame, 320, 240);
    int32_t x = 0;
    for (auto _ : state) {
        image_blit(sprite, frame, 0, 0, x % 300 - 10, 100, 32, 32);
        benchmark::ClobberMemory();
        x += 7;
    }
    state.SetItemsProcessed(state.iterations() * 32 * 32);
    image_destroy(&frame);
    image_destroy(&sprite);
}
BENCHMARK(blit_sprite_into_frame);

void scale_sprite_32_to_128(benchmark::State& state)
{
    Image* sprite = make_sprite();
    for (auto _ : state) {
        Image* scaled = image_scale(sprite, 128, 128);
        benchmark::DoNotOptimize(scaled->pixels);
        image_destroy(&scaled);
    }
    state.SetItemsProcessed(state.iterations() * 128 * 128);
    image_destroy(&sprite);
}
BENCHMARK(scale_sprite_32_to_128);

}  // namespace
