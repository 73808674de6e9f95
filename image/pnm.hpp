#pragma once
// PNM files (P1 to P6, plain and raw) into and out of an Image.
// Bitmaps read set bits (or non-zero ASCII values) as white 0xFFFFFF and
// clear bits as 0, so clear bits are transparent. maxval is read and ignored;
// ASCII values are shifted into place and ORed without clipping.
// Every failure prints "IMG error\n" (image_error) and returns null or 0.
//
// Readers never read past the end of their data and never wait for bytes
// that do not come: data that ends before the header or before the last pixel
// is a failure. A number whose digits run into the end of the data ends there.
// An image of more than IMAGE_MAX_PIXELS pixels is refused before anything is
// allocated, and so is one that the remaining data is too short to hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "image/image.hpp"

// Largest width × height a reader accepts (8192 × 8192).
inline constexpr int64_t IMAGE_MAX_PIXELS = int64_t(1) << 26;

// Reads the PNM file at path into a new Image (owned by the caller), or null
// when the path is null, the file cannot be opened, the magic is not P1..P6,
// width or height is 0, or the file ends before its header or pixels do.
// Header numbers and ASCII values consume the byte that ends them; P1 values
// are whole numbers (0 is black, anything else white); bitmap rows pad to a
// byte and the padding bits are skipped.
Image* image_load(const char* path);
// The reader of image_load over an open stream, from its current position.
// The stream stays open. Null (reported) for a null stream.
Image* image_load_stream(std::FILE* stream);
// Writes the image as a raw PPM ("P6\n%d %d\n255\n" and 3 bytes a pixel,
// red, green, blue). 1 on success, 0 on failure (null image or path, no
// pixels, zero size, the file cannot be opened or written).
int image_save(const Image* image, const char* path);
// Reads PNM data from memory. Header numbers end at the first non-digit,
// which is left in place, and one separator byte follows the header. Bitmap
// widths are rounded up to a multiple of 8 (the padding bits become columns)
// and each P1 pixel is one character. There is no length: the buffer must
// hold the whole header and pixel data, and, when the data ends in the digits
// of an ASCII value, one further non-digit byte. Null (reported) for a null
// buffer.
Image* image_parse(const uint8_t* data);
// The same reader bounded by the buffer's size: data that ends before the
// header or the pixels do is reported and gives null. For well-formed input it
// stops exactly where image_parse does and gives the same image.
Image* image_parse_bounded(const uint8_t* data, size_t size);
