#include "demo/effects.hpp"

#include <algorithm>
#include <cstddef>

namespace {

bool usable(const Image* image)
{
    return image && image->pixels;
}

size_t pixel_count(const Image* image)
{
    if (image->width <= 0 || image->height <= 0) return 0;
    return size_t(image->width) * size_t(image->height);
}

// The part of the source that lands inside the destination: source corner
// (sx, sy), destination corner (dx, dy) and the size w × h. Empty when the
// source misses the destination.
struct Overlap {
    int32_t sx, sy, dx, dy, w, h;
};

// One axis of the clip: a source of length s placed at position p over a
// destination of length d. Computed in 64 bits so that no sum overflows.
bool clip_axis(int32_t s, int32_t p, int32_t d, int32_t& first, int32_t& at, int32_t& length)
{
    int64_t start = p, len = s, skip = 0;
    if (len + start <= 0 || start >= d) return false;
    if (start < 0) {
        skip = -start;
        len += start;
        start = 0;
    }
    if (start + len >= d) len = d - start;
    if (len <= 0) return false;
    first = int32_t(skip);
    at = int32_t(start);
    length = int32_t(len);
    return true;
}

bool clip(const Image* source, const Image* destination, int32_t x, int32_t y, Overlap& o)
{
    return clip_axis(source->width, x, destination->width, o.sx, o.dx, o.w) &&
           clip_axis(source->height, y, destination->height, o.sy, o.dy, o.h);
}

}  // namespace

IMAGE_PIXEL_LOOP void blend_half(const Image* source, Image* destination, int32_t x, int32_t y)
{
    if (!usable(source) || !usable(destination)) {
        image_error();
        return;
    }
    Overlap o;
    if (!clip(source, destination, x, y, o)) return;
    for (int32_t r = 0; r < o.h; ++r) {
        const uint32_t* s =
            source->pixels + size_t(o.sy + r) * size_t(source->width) + size_t(o.sx);
        uint32_t* d =
            destination->pixels + size_t(o.dy + r) * size_t(destination->width) + size_t(o.dx);
        // A select rather than a branch, so the loop vectorises.
        for (int32_t c = 0; c < o.w; ++c) {
            const uint32_t mix = ((s[c] >> 1) & 0x7F7F7Fu) + ((d[c] >> 1) & 0x7F7F7Fu);
            d[c] = s[c] != 0 ? mix : d[c];
        }
    }
}

IMAGE_PIXEL_LOOP void mask_and(const Image* mask, Image* target)
{
    if (!usable(mask) || !usable(target)) {
        image_error();
        return;
    }
    const size_t n = std::min(pixel_count(mask), pixel_count(target));
    for (size_t i = 0; i < n; ++i) target->pixels[i] &= mask->pixels[i];
}

IMAGE_PIXEL_LOOP void replace_colour(Image* image, uint32_t key, uint32_t value)
{
    if (!usable(image)) {
        image_error();
        return;
    }
    uint32_t* pixels = image->pixels;
    const size_t n = pixel_count(image);
    for (size_t i = 0; i < n; ++i) pixels[i] = pixels[i] == key ? value : pixels[i];
}

int32_t wrap(int32_t a, int32_t n)
{
    if (n <= 0) return 0;
    // n > 0, so a % n is defined for every a; its sign follows a.
    int32_t r = a % n;
    return r < 0 ? r + n : r;
}
