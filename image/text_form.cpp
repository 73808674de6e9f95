/*
 * Converts an Image to and from a text form that wraps a plain PPM. image_to_text works out the
 * exact output length from the header, 12 characters a pixel and the closing "}\n", then fills the
 * buffer with one pass over the pixels. image_from_text finds its marks in order with find_end and
 * reads width, height and maxval, each followed by one separator. It checks the size against the
 * remaining text before allocating, then reads three digit runs a pixel.
 */
#include "image/text_form.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Writes v (0..255) as "%3d" would: right-aligned in three columns.
char* put_value(char* out, uint32_t v)
{
    // Example: 7 gives "  7" and 42 gives " 42". Callers mask v to 0xFF, so the hundreds digit
    // stays a single digit.
    out[0] = v >= 100 ? char('0' + v / 100) : ' ';
    out[1] = v >= 10 ? char('0' + v / 10 % 10) : ' ';
    out[2] = char('0' + v % 10);
    return out + 3;
}

// A header number: the run of digits at text, saturating far beyond any
// accepted size; no digits read as 0.
long long read_header_number(const char*& text)
{
    long long value = 0;
    for (; is_digit(*text); ++text)
        if (value < (1LL << 40)) value = value * 10 + (*text - '0');
    return value;
}

// Skips one separator character, never the terminating NUL.
void skip_one(const char*& text)
{
    if (*text != '\0') ++text;
}

}  // namespace

size_t find_end(const char* text, const char* pattern)
{
    if (!text || !pattern) {
        image_error();
        return 0;
    }
    // An empty pattern is treated as not found. A found non-empty pattern always gives at least
    // its own length, so 0 only means absent.
    if (*pattern == '\0') return 0;
    const char* found = std::strstr(text, pattern);
    // Example: text "xxIMG{" and pattern "IMG" match at 2, giving 5.
    return found ? size_t(found - text) + std::strlen(pattern) : 0;
}

char* image_to_text(const Image* image)
{
    if (!image || !image->pixels || image->width < 0 || image->height < 0) {
        image_error();
        return nullptr;
    }
    size_t count = size_t(image->width) * size_t(image->height);
    if (count == 0) {
        // The five characters of "IMG{}" plus the NUL.
        auto* text = static_cast<char*>(std::malloc(6));
        if (!text) {
            image_error();
            return nullptr;
        }
        std::memcpy(text, "IMG{}", 6);
        return text;
    }
    char header[64];
    int header_length =
        std::snprintf(header, sizeof header, "IMG{\nP3\n%d %d\n255\n", image->width, image->height);
    // For a 2 × 1 image the header "IMG{\nP3\n2 1\n255\n" is 17 characters, so length is 17 + 24 +
    // 2 = 43, and one more byte holds the NUL.
    size_t length = size_t(header_length) + 12 * count + 2;
    auto* text = static_cast<char*>(std::malloc(length + 1));
    if (!text) {
        image_error();
        return nullptr;
    }
    std::memcpy(text, header, size_t(header_length));
    char* out = text + header_length;
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel = image->pixels[i];
        out = put_value(out, (pixel >> 16) & 0xFF);
        *out++ = ' ';
        out = put_value(out, (pixel >> 8) & 0xFF);
        *out++ = ' ';
        out = put_value(out, pixel & 0xFF);
        *out++ = (i % 6 == 5 || i + 1 == count) ? '\n' : ' ';
    }
    // Writes "}", the line feed and the NUL, ending exactly at length + 1.
    std::memcpy(out, "}\n", 3);
    return text;
}

Image* image_from_text(const char* text)
{
    if (!text) {
        image_error();
        return nullptr;
    }
    const char* at = text;
    // Each mark is searched only after the end of the previous one, so the marks must appear in
    // this order.
    for (const char* mark : {"IMG", "{", "P3\n"}) {
        size_t end = find_end(at, mark);
        if (end == 0) {
            image_error();
            return nullptr;
        }
        at += end;
    }
    long long width = read_header_number(at);
    skip_one(at);
    long long height = read_header_number(at);
    skip_one(at);
    read_header_number(at);  // maxval, not used
    skip_one(at);

    // Each pixel needs three digit runs with separators between them, so the
    // rest of the text bounds the size before anything is allocated.
    if (width > IMAGE_TEXT_MAX_PIXELS || height > IMAGE_TEXT_MAX_PIXELS ||
        width * height > IMAGE_TEXT_MAX_PIXELS ||
        (width * height > 0 && std::strlen(at) < size_t(6 * width * height - 1))) {
        image_error();
        return nullptr;
    }
    // The size checks run in order: each dimension, the product, then the text length. A single
    // pixel needs at least "0 0 0", 6 × 1 − 1 characters.
    long long count = width * height;
    Image* image = image_new();
    if (!image) return nullptr;
    image_resize(image, int32_t(width), int32_t(height));
    if (image->width != width || image->height != height) {  // reported by image_resize
        image_destroy(&image);
        return nullptr;
    }
    for (long long i = 0; i < count; ++i) {
        uint32_t rgb[3];
        for (uint32_t& value : rgb) {
            while (*at != '\0' && !is_digit(*at)) ++at;
            if (*at == '\0') {
                image_destroy(&image);
                image_error();
                return nullptr;
            }
            value = 0;
            // Runs are not clipped and wrap modulo 2^32. At the next step a red of 256 sets bit
            // 24.
            for (; is_digit(*at); ++at) value = value * 10 + uint32_t(*at - '0');
        }
        image->pixels[i] = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    }
    return image;
}
