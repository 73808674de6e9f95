#pragma once
// The demo's image effects: a half-transparent overlay, a bitwise mask, a
// colour substitution and a non-negative remainder. They work on the whole
// 32-bit pixel values of Images owned by the caller; a null image (or one
// without pixels) prints "IMG error\n" and changes nothing.
#include <cstdint>

#include "image/image.hpp"

// Lays source over destination with its top-left corner at (x, y), clipped
// to the destination. Each source pixel other than 0 (the whole 32-bit value;
// 0x01000000 counts as non-zero) is averaged with the pixel under it as
// ((s >> 1) & 0x7F7F7F) + ((d >> 1) & 0x7F7F7F): each channel halved and cut,
// so 255 over 255 gives 254 and the top byte becomes 0. Source pixels 0 keep
// the destination pixel.
void blend_half(const Image* source, Image* destination, int32_t x, int32_t y);

// target pixel i &= mask pixel i over the row-major arrays, index by index;
// sizes are not compared. Only the first min(mask pixels, target pixels)
// indices are touched, so a target smaller than the mask is never overrun.
void mask_and(const Image* mask, Image* target);

// Every pixel equal to key (whole 32-bit value) becomes value.
void replace_colour(Image* image, uint32_t key, uint32_t value);

// The value in 0 … n − 1 equal to a modulo n, for any a (INT32_MIN too).
// n must be positive; for n of 0 or less the result is 0.
int32_t wrap(int32_t a, int32_t n);
