#pragma once
// Blitting with transparent black and nearest-pixel scaling.
#include <cstdint>

#include "image/image.hpp"

// Copies the w × h rectangle at (sx, sy) of source to (dx, dy) of destination,
// skipping source pixels of value 0, clipped to both images. A rectangle that
// misses either image draws nothing and prints nothing. A null image, or one
// without pixels, is reported ("IMG error\n").
void image_blit(const Image* source, Image* destination, int32_t sx, int32_t sy,
                int32_t dx, int32_t dy, int32_t w, int32_t h);
// A new image (owned by the caller) of width × height, each pixel the nearest
// source pixel. Null (reported) for a null source or a negative size.
Image* image_scale(const Image* source, int32_t width, int32_t height);
// A new run table of min(|a|, |b|) + 1 entries (free with std::free): entry k
// counts the j in 0..max(|a|,|b|) with floor(j * min / max) == k.
int32_t* image_run_table(int32_t a, int32_t b);
