#pragma once
// The text form of an Image: a plain PPM (P3) wrapped in "IMG{" ... "}".
//
//   IMG{\nP3\n<width> <height>\n255\n   then every pixel as "%3d " red,
//   green and blue (12 characters a pixel), the space after every sixth
//   pixel and after the last one replaced by a line feed, then "}\n".
//
// An image without pixels is written as "IMG{}" alone.
#include <cstddef>
#include <cstdint>

#include "image/image.hpp"

// The text form as a new NUL-terminated text owned by the caller (free it
// with std::free). Null (reported) for a null image, one without a pixel
// array, or when the text cannot be allocated.
char* image_to_text(const Image* image);
// Reads a text form into a new Image owned by the caller. Anything may stand
// before "IMG", between "IMG", "{" and "P3\n", and after the last value (the
// closing brace may be missing). The width and height are digit runs (none
// reads as 0), each followed by exactly one separator; the maxval is skipped.
// Every value skips the non-digits before it and is not clipped. Null
// (reported) for a null text, missing marks, a text that ends before all
// width × height × 3 values, or a size beyond IMAGE_TEXT_MAX_PIXELS. Nothing
// past the terminating NUL is read.
Image* image_from_text(const char* text);
// The offset just past the first occurrence of pattern in text, or 0 when it
// does not occur or pattern is empty. A null argument is reported (0).
size_t find_end(const char* text, const char* pattern);

// Largest width × height image_from_text accepts (8192 × 8192).
inline constexpr int64_t IMAGE_TEXT_MAX_PIXELS = int64_t(1) << 26;
