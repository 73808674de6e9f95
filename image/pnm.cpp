#include "image/pnm.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int END = -1;  // what a reader gives once its data is used up

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
struct ImageDeleter {
    void operator()(Image* image) const { image_destroy(&image); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;
using Bytes = std::unique_ptr<uint8_t[], FreeDeleter>;

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// Bytes in memory. A null end means the caller vouches that the data holds
// everything the reader will ask for (image_parse).
struct MemoryReader {
    const uint8_t* p;
    const uint8_t* end;

    bool at_end() const { return end && p == end; }
    int get() { return at_end() ? END : *p++; }
    int peek() const { return at_end() ? END : *p; }
    void skip() { ++p; }  // only after peek() gave a byte
    // The next n bytes, or null when fewer remain.
    const uint8_t* take(size_t n, uint8_t*)
    {
        if (end && size_t(end - p) < n) return nullptr;
        const uint8_t* bytes = p;
        p += n;
        return bytes;
    }
    // False only when the data is known to hold fewer than n more bytes.
    bool may_hold(uint64_t n) const { return !end || uint64_t(end - p) >= n; }
};

// A buffered stream; ends at end of file or on a read error.
struct StreamReader {
    std::FILE* f;

    int get() { return std::getc(f); }
    int peek()
    {
        int c = std::getc(f);
        if (c != EOF) std::ungetc(c, f);
        return c;
    }
    void skip() { std::getc(f); }
    const uint8_t* take(size_t n, uint8_t* scratch)
    {
        return std::fread(scratch, 1, n, f) == n ? scratch : nullptr;
    }
    // A regular file tells how much of it is left; other streams may hold
    // anything.
    bool may_hold(uint64_t n) const
    {
        struct stat st;
        int fd = fileno(f);
        if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
        off_t at = ftello(f);
        if (at < 0 || at > st.st_size) return true;
        return uint64_t(st.st_size - at) >= n;
    }
};
static_assert(EOF == END);

// image_load and image_parse read the same tokens but differ in details.
enum class Mode {
    load,   // numbers consume the byte that ends them, P1 values are numbers
    parse,  // numbers leave their end in place, bitmap widths round up to 8,
            // P1 values are single characters, a separator follows the header
};

struct Header {
    int magic = 0;                   // 1..6 once read
    int64_t numbers[3] = {0, 0, 0};  // width, height, maxval
};

// Header numbers saturate here; anything this large fails the size check.
constexpr int64_t NUMBER_CAP = int64_t(1) << 40;

template <class Reader>
int64_t read_header_number(Reader& in, Mode mode, int first)
{
    int64_t value = first - '0';
    auto add = [&value](int c) { value = std::min<int64_t>(value * 10 + (c - '0'), NUMBER_CAP); };
    if (mode == Mode::load) {
        for (int c = in.get(); is_digit(c); c = in.get()) add(c);
    } else {
        for (int c = in.peek(); is_digit(c); c = in.peek()) {
            add(c);
            in.skip();
        }
    }
    return value;
}

// Reads tokens until the magic, the width, the height and (except for
// bitmaps) the maxval are known. False on a bad magic or early end of data.
template <class Reader>
bool read_header(Reader& in, Mode mode, Header& header)
{
    int filled = 0;  // numbers read so far
    int needed = 3;  // bitmaps have no maxval
    while (header.magic == 0 || filled < needed) {
        int c = in.get();
        while (c != END && (c <= 0x20 || c >= 0x7F)) c = in.get();
        if (c == END) return false;
        if (c == 'P' && header.magic == 0) {
            int digit = in.get();
            if (digit < '1' || digit > '6') return false;
            header.magic = digit - '0';
            if (header.magic == 1 || header.magic == 4) needed = 2;
        } else if (c == '#') {
            while (c != END && c != '\n') c = in.get();
            if (c == END) return false;
        } else {
            // A token that is not a number counts as 0 and consumes one byte.
            int64_t value = is_digit(c) ? read_header_number(in, mode, c) : 0;
            if (filled == 0 && mode == Mode::parse && (header.magic == 1 || header.magic == 4))
                value = (value + 7) & ~int64_t(7);
            if (filled < 3) header.numbers[filled++] = value;
        }
    }
    // The memory form skips the byte after the header; the file form has
    // already consumed it with the last number.
    if (mode == Mode::parse && in.get() == END) return false;
    return true;
}

// One ASCII value: skip non-digits, then the run of digits. Wraps modulo
// 2^32 like any unsigned sum; the data end also ends a run.
template <class Reader>
bool read_ascii_value(Reader& in, Mode mode, uint32_t& out)
{
    int c = in.get();
    while (c != END && !is_digit(c)) c = in.get();
    if (c == END) return false;
    uint32_t value = uint32_t(c - '0');
    if (mode == Mode::load) {
        for (c = in.get(); is_digit(c); c = in.get()) value = value * 10 + uint32_t(c - '0');
    } else {
        for (c = in.peek(); is_digit(c); c = in.peek()) {
            value = value * 10 + uint32_t(c - '0');
            in.skip();
        }
    }
    out = value;
    return true;
}

// The fewest bytes that can hold count pixels of the format.
uint64_t least_data_bytes(int magic, Mode mode, int64_t width, int64_t height)
{
    uint64_t count = uint64_t(width) * uint64_t(height);
    switch (magic) {
        case 1:
            return mode == Mode::parse ? count : 2 * count - 1;
        case 2:
            return 2 * count - 1;
        case 3:
            return 6 * count - 1;
        case 4:
            return uint64_t((width + 7) / 8) * uint64_t(height);
        case 5:
            return count;
        default:
            return 3 * count;
    }
}

template <class Reader>
bool read_ascii_pixels(Reader& in, Mode mode, int magic, uint32_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t r = 0, g = 0, b = 0;
        if (magic == 1 && mode == Mode::parse) {
            int c = in.get();
            while (c != END && !is_digit(c)) c = in.get();
            if (c == END) return false;
            pixels[i] = c == '0' ? 0x000000u : 0xFFFFFFu;
            continue;
        }
        if (!read_ascii_value(in, mode, r)) return false;
        if (magic == 1) {
            pixels[i] = r == 0 ? 0x000000u : 0xFFFFFFu;
        } else if (magic == 2) {
            pixels[i] = (r << 16) | (r << 8) | r;
        } else {
            if (!read_ascii_value(in, mode, g) || !read_ascii_value(in, mode, b)) return false;
            pixels[i] = (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

// One row of raw pixels into 0x00RRGGBB, front to back: the row's bytes may
// lie in the same array, behind the pixels being written.
void convert_bitmap_row(const uint8_t* row, uint32_t* out, size_t width)
{
    for (size_t x = 0; x < width; ++x)
        out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFFu : 0x000000u;
}

void convert_grey_row(const uint8_t* row, uint32_t* out, size_t width)
{
    for (size_t x = 0; x < width; ++x) out[x] = uint32_t(row[x]) * 0x010101u;
}

// The eight bytes of a little-endian load in reverse order (the compiler
// makes this one instruction), so that the first byte read is the highest.
inline uint64_t reversed(uint64_t v)
{
    v = ((v & 0x00FF00FF00FF00FFull) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFull);
    v = ((v & 0x0000FFFF0000FFFFull) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFull);
    return (v << 32) | (v >> 32);
}

// Two pixels from the six bytes r0 g0 b0 r1 g1 b1 at the start of eight
// loaded bytes: reversed, r0 g0 b0 are the top three bytes and r1 g1 b1 the
// three below them. The pair is stored as one eight-byte value, the first
// pixel in the low half.
inline uint64_t pixel_pair(const uint8_t* bytes)
{
    uint64_t v;
    std::memcpy(&v, bytes, sizeof v);
    v = reversed(v);
    return (v >> 40) | (((v >> 16) & 0xFFFFFFu) << 32);
}

void convert_colour_row(const uint8_t* row, uint32_t* out, size_t width)
{
    size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels a step, as two eight-byte loads (each reaching two
        // bytes past its pair, still inside the row) and two stores.
        for (; 3 * x + 14 <= 3 * width; x += 4) {
            const uint64_t first = pixel_pair(row + 3 * x), second = pixel_pair(row + 3 * x + 6);
            std::memcpy(out + x, &first, sizeof first);
            std::memcpy(out + x + 2, &second, sizeof second);
        }
    }
    for (; x < width; ++x)
        out[x] = (uint32_t(row[3 * x]) << 16) | (uint32_t(row[3 * x + 1]) << 8) |
                 uint32_t(row[3 * x + 2]);
}

// Raw pixel data, taken in one piece. A stream's bytes are read into the
// end of the pixel array itself and converted front to back: a pixel takes
// at most three bytes of data and four of the array, so each pixel written
// ends before the data still to be read begins.
template <class Reader>
bool read_raw_pixels(Reader& in, int magic, uint32_t* pixels, size_t width, size_t height)
{
    const size_t row_bytes = magic == 4 ? (width + 7) / 8 : magic == 5 ? width : 3 * width;
    const size_t data_bytes = row_bytes * height;
    uint8_t* tail =
        reinterpret_cast<uint8_t*>(pixels) + sizeof(uint32_t) * width * height - data_bytes;
    const uint8_t* data = in.take(data_bytes, tail);
    if (!data) return false;
    auto convert = magic == 4   ? convert_bitmap_row
                   : magic == 5 ? convert_grey_row
                                : convert_colour_row;
    for (size_t y = 0; y < height; ++y) convert(data + y * row_bytes, pixels + y * width, width);
    return true;
}

template <class Reader>
Image* read_image(Reader& in, Mode mode)
{
    Header header;
    if (!read_header(in, mode, header)) {
        image_error();
        return nullptr;
    }
    int64_t width = header.numbers[0], height = header.numbers[1];
    if (width == 0 || height == 0 || width > IMAGE_MAX_PIXELS || height > IMAGE_MAX_PIXELS ||
        width * height > IMAGE_MAX_PIXELS ||
        !in.may_hold(least_data_bytes(header.magic, mode, width, height))) {
        image_error();
        return nullptr;
    }
    ImagePtr image(image_new());
    if (!image) return nullptr;  // reported by image_new
    image_resize(image.get(), int32_t(width), int32_t(height));
    if (image->width != width || image->height != height) return nullptr;  // reported

    size_t w = size_t(width), h = size_t(height);
    bool ok = header.magic <= 3 ? read_ascii_pixels(in, mode, header.magic, image->pixels, w * h)
                                : read_raw_pixels(in, header.magic, image->pixels, w, h);
    if (!ok) {
        image_error();
        return nullptr;
    }
    return image.release();
}

}  // namespace

Image* image_load(const char* path)
{
    if (!path) {
        image_error();
        return nullptr;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        image_error();
        return nullptr;
    }
    Image* image = image_load_stream(f);
    std::fclose(f);
    return image;
}

Image* image_load_stream(std::FILE* stream)
{
    if (!stream) {
        image_error();
        return nullptr;
    }
    StreamReader in{stream};
    return read_image(in, Mode::load);
}

int image_save(const Image* image, const char* path)
{
    if (!image || !image->pixels || !path || image->width <= 0 || image->height <= 0) {
        image_error();
        return 0;
    }
    size_t width = size_t(image->width), height = size_t(image->height);
    Bytes row(static_cast<uint8_t*>(std::malloc(3 * width)));
    if (!row) {
        image_error();
        return 0;
    }
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        image_error();
        return 0;
    }
    bool ok = std::fprintf(f, "P6\n%d %d\n255\n", image->width, image->height) > 0;
    for (size_t y = 0; ok && y < height; ++y) {
        const uint32_t* in = image->pixels + y * width;
        uint8_t* out = row.get();
        for (size_t x = 0; x < width; ++x, out += 3) {
            out[0] = uint8_t(in[x] >> 16);
            out[1] = uint8_t(in[x] >> 8);
            out[2] = uint8_t(in[x]);
        }
        ok = std::fwrite(row.get(), 1, 3 * width, f) == 3 * width;
    }
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        image_error();
        return 0;
    }
    return 1;
}

Image* image_parse(const uint8_t* data)
{
    if (!data) {
        image_error();
        return nullptr;
    }
    MemoryReader in{data, nullptr};
    return read_image(in, Mode::parse);
}

Image* image_parse_bounded(const uint8_t* data, size_t size)
{
    if (!data) {
        image_error();
        return nullptr;
    }
    MemoryReader in{data, data + size};
    return read_image(in, Mode::parse);
}
