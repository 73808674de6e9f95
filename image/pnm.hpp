#pragma once
// PNM files (P1 to P6, plain and raw) into and out of an Image.
// Bitmaps read set bits (or non-zero ASCII values) as white 0xFFFFFF and
// clear bits as 0, so clear bits are transparent. maxval is read and ignored.
// Every failure prints "IMG error\n" (image_error) and returns null or 0.
#include <cstddef>
#include <cstdint>

#include "image/image.hpp"

// Reads the PNM file at path into a new Image (owned by the caller), or null
// when the path is null, the file cannot be opened, the magic is not P1..P6,
// width or height is 0, or the file ends before its header or pixels do.
Image* image_load(const char* path);
// Writes the image as a raw PPM ("P6\n%d %d\n255\n" and 3 bytes a pixel).
// 1 on success, 0 on failure (null image or path, no pixels, zero size, the
// file cannot be opened or written).
int image_save(const Image* image, const char* path);
// Reads PNM data from memory. Bitmap widths are rounded up to a multiple of 8
// and each P1 pixel is one character. There is no length: the buffer must hold
// the whole header and pixel data.
Image* image_parse(const uint8_t* data);
// The same reader bounded by the buffer's size: data that ends before the
// header or the pixels do is reported and gives null. For well-formed input it
// stops exactly where image_parse does.
Image* image_parse_bounded(const uint8_t* data, size_t size);
