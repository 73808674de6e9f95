#pragma once
// Blitting with transparent black and nearest-pixel scaling.
#include <cstdint>

#include "image/image.hpp"

// A blit rectangle: source corner, destination corner and size.
struct BlitRect {
    int32_t sx, sy, dx, dy, w, h;
};
static_assert(std::is_trivially_copyable_v<BlitRect>);

// Clips a blit rectangle to a source of sw × sh and a destination of dw × dh
// pixels. False when nothing is to be drawn; otherwise true with the rectangle
// lying inside both images and w, h > 0. No arithmetic in it can overflow.
bool image_blit_clip(BlitRect& rect, int32_t sw, int32_t sh, int32_t dw, int32_t dh);
// Copies the w × h rectangle at (sx, sy) of source to (dx, dy) of destination,
// skipping source pixels of value 0, clipped to both images. A rectangle that
// misses either image draws nothing and prints nothing. A null image, or one
// without pixels, is reported ("IMG error\n"). Source and destination may be
// the same image; the copy then runs row by row from the top left.
void image_blit(const Image* source, Image* destination, int32_t sx, int32_t sy, int32_t dx,
                int32_t dy, int32_t w, int32_t h);
// A new image (owned by the caller) of width × height, each pixel the nearest
// source pixel; the source's own size gives an exact copy, a zero size an
// empty image, and a source without columns or rows an all-black one. Null
// (reported) for a null source or a negative size; null when the result
// cannot be allocated (reported by image_resize).
Image* image_scale(const Image* source, int32_t width, int32_t height);
// A new run table of min(|a|, |b|) + 1 entries (free with std::free): entry k
// counts the j in 0..max(|a|,|b|) with floor(j * min / max) == k. Null
// (reported) only when memory runs out.
int32_t* image_run_table(int32_t a, int32_t b);
