// Blitting a sprite into a frame and scaling a sprite, the two image
// operations the demo runs every frame or at every part start, and reading a
// PNM picture beside SDL_image's IMG_Load of the same 320 x 64 PPM file
// (target: image_load at most as long as IMG_Load).
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "image/blit.hpp"
#include "image/pnm.hpp"

namespace {

// A 32 × 32 ball-like sprite: a filled disc of non-zero pixels on black.
Image* make_sprite()
{
    Image* sprite = image_new();
    image_resize(sprite, 32, 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            int32_t dx = 2 * x - 31, dy = 2 * y - 31;
            if (dx * dx + dy * dy <= 32 * 32)
                sprite->pixels[y * 32 + x] = 0x010203u * uint32_t(x + y + 1);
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

// A 320 x 64 raw colour picture with every pixel different, in a temporary
// file removed at exit.
const std::string& picture_320_by_64()
{
    static const std::string path = [] {
        namespace fs = std::filesystem;
        const fs::path p =
            fs::temp_directory_path() / ("qiro_picture_" + std::to_string(getpid()) + ".ppm");
        Image* picture = image_new();
        image_resize(picture, 320, 64);
        for (int32_t i = 0; i < 320 * 64; ++i)
            picture->pixels[i] = uint32_t(i) * 0x9E3779u & 0xFFFFFFu;
        const bool saved = image_save(picture, p.c_str()) == 1;
        image_destroy(&picture);
        if (!saved) return std::string();
        std::atexit([] { std::filesystem::remove(picture_320_by_64()); });
        return p.string();
    }();
    return path;
}

// From the file's name to its pixels in memory, and everything freed again.
void image_load_320_by_64_ppm(benchmark::State& state)
{
    const std::string& path = picture_320_by_64();
    if (path.empty()) return state.SkipWithError("cannot write the picture");
    for (auto _ : state) {
        Image* image = image_load(path.c_str());
        if (!image) return state.SkipWithError("the picture did not read");
        benchmark::DoNotOptimize(image->pixels);
        image_destroy(&image);
    }
}
BENCHMARK(image_load_320_by_64_ppm)->Unit(benchmark::kMicrosecond);

// The peer: SDL_image's reader of the same file.
void IMG_Load_320_by_64_ppm(benchmark::State& state)
{
    const std::string& path = picture_320_by_64();
    if (path.empty()) return state.SkipWithError("cannot write the picture");
    for (auto _ : state) {
        SDL_Surface* surface = IMG_Load(path.c_str());
        if (!surface) return state.SkipWithError(IMG_GetError());
        benchmark::DoNotOptimize(surface->pixels);
        SDL_FreeSurface(surface);
    }
}
BENCHMARK(IMG_Load_320_by_64_ppm)->Unit(benchmark::kMicrosecond);

}  // namespace
