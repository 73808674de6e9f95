#include "image/blit.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Table = std::unique_ptr<int32_t[], FreeDeleter>;

// Result index -> source index along one axis, built from the run table of
// the two lengths (runs[k] for k < min(result, source) are the run lengths).
enum class Pick { spread, last_of_run, first_of_run };

void build_map(int32_t* map, int32_t result_length, const int32_t* runs, Pick pick)
{
    if (pick == Pick::spread) {
        // Enlarging: source index k fills runs[k] result places in turn.
        int32_t at = 0;
        for (int32_t k = 0; at < result_length; ++k)
            for (int32_t r = 0; r < runs[k] && at < result_length; ++r) map[at++] = k;
        return;
    }
    // Shrinking: result index k stands for a run of runs[k] source indices.
    int64_t start = 0;
    for (int32_t k = 0; k < result_length; ++k) {
        int64_t next = start + runs[k];
        map[k] = int32_t(pick == Pick::last_of_run ? next - 1 : start);
        start = next;
    }
}

// Whether the pixel arrays of two images lie apart in memory (images made
// by image_new never share pixels, but a record can be pointed into another
// image's pixels).
bool apart(const Image* a, const Image* b)
{
    const auto begin = [](const Image* image) {
        return reinterpret_cast<uintptr_t>(image->pixels);
    };
    const auto end = [&begin](const Image* image) {
        return begin(image) + size_t(image->width) * size_t(image->height) * sizeof(uint32_t);
    };
    return end(a) <= begin(b) || end(b) <= begin(a);
}

// Eight pixels in one of the compilers' generic vectors, written out: clang's
// cost model for WebAssembly SIMD leaves the plain loop below scalar.
typedef uint32_t Pixels8 __attribute__((vector_size(32)));
constexpr size_t PIXELS8 = sizeof(Pixels8) / sizeof(uint32_t);

// Eight pixels of from over to, a transparent one keeping what was there.
inline __attribute__((always_inline)) void copy_opaque8(const uint32_t* from, uint32_t* to)
{
    Pixels8 source, under;
    std::memcpy(&source, from, sizeof source);
    std::memcpy(&under, to, sizeof under);
    const Pixels8 out = source != 0u ? source : under;
    std::memcpy(to, &out, sizeof out);
}

// The rows of image_blit for a source and destination that do not overlap.
// Drawing a pixel twice leaves what drawing it once does, so a row of at
// least eight pixels ends with eight over its last pixels, overlapping the
// ones before.
inline __attribute__((always_inline)) void copy_opaque_rows(const uint32_t* __restrict from,
                                                            uint32_t* __restrict to,
                                                            size_t from_stride, size_t to_stride,
                                                            size_t width, int32_t rows)
{
    if (width < PIXELS8) {
        for (int32_t j = 0; j < rows; ++j, from += from_stride, to += to_stride)
            for (size_t i = 0; i < width; ++i) to[i] = from[i] != 0 ? from[i] : to[i];
        return;
    }
    const size_t whole = width / PIXELS8 * PIXELS8;
    for (int32_t j = 0; j < rows; ++j, from += from_stride, to += to_stride) {
        for (size_t i = 0; i < whole; i += PIXELS8) copy_opaque8(from + i, to + i);
        if (whole != width) copy_opaque8(from + width - PIXELS8, to + width - PIXELS8);
    }
}

}  // namespace

bool image_blit_clip(BlitRect& rect, int32_t sw, int32_t sh, int32_t dw, int32_t dh)
{
    int64_t sx = rect.sx, sy = rect.sy, dx = rect.dx, dy = rect.dy, w = rect.w, h = rect.h;
    if (dx >= dw || dx + w < 0 || dy >= dh || dy + h < 0 || sx >= sw || sx + w < 0 || sy >= sh ||
        sy + h < 0)
        return false;
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    if (dx + w > dw) w = dw - dx;
    if (dy + h > dh) h = dh - dy;
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    if (sx + w > sw) w = sw - sx;
    if (sy + h > sh) h = sh - sy;
    if (w <= 0 || h <= 0) return false;
    // Now 0 <= sx, sx + w <= sw, 0 <= dx, dx + w <= dw, and the same for y.
    rect = BlitRect{int32_t(sx), int32_t(sy), int32_t(dx), int32_t(dy), int32_t(w), int32_t(h)};
    return true;
}

IMAGE_PIXEL_LOOP void image_blit(const Image* source, Image* destination, int32_t sx, int32_t sy,
                                 int32_t dx, int32_t dy, int32_t w, int32_t h)
{
    if (!source || !destination || !source->pixels || !destination->pixels) {
        image_error();
        return;
    }
    BlitRect rect{sx, sy, dx, dy, w, h};
    if (!image_blit_clip(rect, source->width, source->height, destination->width,
                         destination->height))
        return;
    size_t source_stride = size_t(source->width), destination_stride = size_t(destination->width);
    const uint32_t* from = source->pixels + size_t(rect.sy) * source_stride + size_t(rect.sx);
    uint32_t* to = destination->pixels + size_t(rect.dy) * destination_stride + size_t(rect.dx);
    if (apart(source, destination)) {
        // No pixel is both read and written: the rows need no overlap checks.
        copy_opaque_rows(from, to, source_stride, destination_stride, size_t(rect.w), rect.h);
        return;
    }
    for (int32_t j = 0; j < rect.h; ++j, from += source_stride, to += destination_stride) {
        // A select rather than a conditional store, so the loop vectorises;
        // a transparent source pixel writes back what was there.
        for (int32_t i = 0; i < rect.w; ++i) {
            uint32_t pixel = from[i];
            to[i] = pixel != 0 ? pixel : to[i];
        }
    }
}

int32_t* image_run_table(int32_t a, int32_t b)
{
    int64_t abs_a = a < 0 ? -int64_t(a) : a, abs_b = b < 0 ? -int64_t(b) : b;
    int64_t big = std::max(abs_a, abs_b), small = std::min(abs_a, abs_b);
    auto* table = static_cast<int32_t*>(std::calloc(size_t(small) + 1, sizeof(int32_t)));
    if (!table) {
        image_error();
        return nullptr;
    }
    // Error-accumulating walk: index i is floor(j * small / big) at step j.
    int64_t err = big;
    size_t i = 0;
    for (int64_t j = 0; j <= big; ++j) {
        table[i] = int32_t(uint32_t(table[i]) + 1u);
        err -= small;
        if (err <= 0) {
            err += big;
            ++i;
        }
    }
    return table;
}

Image* image_scale(const Image* source, int32_t width, int32_t height)
{
    if (!source || width < 0 || height < 0 || source->width < 0 || source->height < 0 ||
        (!source->pixels && int64_t(source->width) * source->height > 0)) {
        image_error();
        return nullptr;
    }
    Image* result = image_new();
    if (!result) return nullptr;
    image_resize(result, width, height);
    if (result->width != width || result->height != height) {  // reported by image_resize
        image_destroy(&result);
        return nullptr;
    }
    int32_t source_width = source->width, source_height = source->height;
    // No pixels to make, or none to take them from: the zeroed result stands.
    if (width == 0 || height == 0 || source_width == 0 || source_height == 0) return result;

    Table columns(static_cast<int32_t*>(std::malloc(size_t(width) * sizeof(int32_t))));
    Table rows(static_cast<int32_t*>(std::malloc(size_t(height) * sizeof(int32_t))));
    if (!columns || !rows) {
        image_error();
        image_destroy(&result);
        return nullptr;
    }
    Table runs_x(image_run_table(width, source_width));
    Table runs_y(image_run_table(height, source_height));
    if (!runs_x || !runs_y) {  // reported by image_run_table
        image_destroy(&result);
        return nullptr;
    }
    bool narrow = width < source_width;
    build_map(columns.get(), width, runs_x.get(), narrow ? Pick::last_of_run : Pick::spread);
    Pick row_pick = height >= source_height ? Pick::spread
                    : narrow                ? Pick::last_of_run
                                            : Pick::first_of_run;
    build_map(rows.get(), height, runs_y.get(), row_pick);

    size_t stride = size_t(width), source_stride = size_t(source_width);
    uint32_t* out = result->pixels;
    for (int32_t y = 0; y < height; ++y, out += stride) {
        if (y > 0 && rows[y] == rows[y - 1]) {
            std::memcpy(out, out - stride, stride * sizeof(uint32_t));
            continue;
        }
        const uint32_t* in = source->pixels + size_t(rows[y]) * source_stride;
        const int32_t* map = columns.get();
        for (size_t x = 0; x < stride; ++x) out[x] = in[map[x]];
    }
    return result;
}
