#include "raster/raster.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using HeapPtr = std::unique_ptr<T, FreeDeleter>;

// Zero-filled storage for n colours (at least one element, so that a raster
// with count 0 still has an array), or null.
uint32_t* allocate_colours(int32_t n)
{
    if (n < 0) return nullptr;
    return static_cast<uint32_t*>(std::calloc(n > 0 ? size_t(n) : 1, sizeof(uint32_t)));
}

// Pixel p blended towards colour q by alpha / 256, each channel weighted in
// place. Unsigned 32-bit throughout, so an alpha outside 0 … 256 wraps
// exactly as the formula does.
struct Blend {
    uint32_t alpha;
    uint32_t inverse;
    uint32_t red, green, blue;  // q's channels already multiplied by alpha

    Blend(uint32_t q, int32_t a)
        : alpha(uint32_t(a)),
          inverse(256u - uint32_t(a)),
          red((q & 0xFF0000u) * alpha),
          green((q & 0x00FF00u) * alpha),
          blue((q & 0xFFu) * alpha)
    {
    }
    uint32_t operator()(uint32_t p) const
    {
        uint32_t r = (((p & 0xFF0000u) * inverse + red) >> 8) & 0xFF0000u;
        uint32_t g = (((p & 0x00FF00u) * inverse + green) >> 8) & 0x00FF00u;
        uint32_t b = ((p & 0xFFu) * inverse + blue) >> 8;
        return r | g | b;
    }
};

// The checks every drawing operation makes once: a present raster with
// colours and an image with pixels (else reported). Returns true when there
// is something to draw (count and both sizes positive).
bool draw_ready(const Raster* raster, const Image* image)
{
    if (!raster || !image || !raster->colours || !image->pixels) {
        raster_error();
        return false;
    }
    return raster->count > 0 && image->width > 0 && image->height > 0;
}

// The colour index of the first line: phase mod count, in 0 … count − 1
// whatever the phase holds.
int32_t first_index(const Raster* raster)
{
    int64_t start = int64_t(raster->phase) % raster->count;
    return int32_t(start < 0 ? start + raster->count : start);
}

// Fills n pixels with one colour: a plain loop, which both compilers turn
// into vector stores (with g++ a whole row is one loop; for WebAssembly clang
// makes four SIMD128 stores a step, faster there than pairs of them).
inline __attribute__((always_inline)) void fill_pixels(uint32_t* p, size_t n, uint32_t colour)
{
    for (size_t i = 0; i < n; ++i) p[i] = colour;
}

// sum / divisor for a sum of 0 … 255 × divisor (a mean of channel values).
// For the usual small divisors, up to 2^16, the sum is below 2^24 and the
// division becomes a multiplication and a shift: with L the least power such
// that 2^L >= divisor and m = ceil(2^(24 + L) / divisor), m × divisor exceeds
// 2^(24 + L) by less than 2^L, which makes (sum × m) >> (24 + L) exact for
// every sum below 2^24.
struct Quotient {
    int64_t divisor;
    bool by_multiply;
    uint32_t shift = 0;
    uint64_t multiplier = 0;

    explicit Quotient(int64_t d) : divisor(d), by_multiply(d > 0 && d <= 65536)
    {
        if (!by_multiply) return;
        uint32_t log = 0;
        while ((int64_t(1) << log) < d) ++log;
        shift = 24 + log;
        multiplier = ((uint64_t(1) << shift) + uint64_t(d) - 1) / uint64_t(d);
    }
    uint32_t operator()(int64_t sum) const
    {
        if (by_multiply) return uint32_t((uint64_t(sum) * multiplier) >> shift);
        return uint32_t(sum / divisor);
    }
};

// raster_smooth's sliding sums with the three channels side by side in one
// 64-bit value, 21 bits each (red at bit 42, green at 21, blue at 0): one
// addition moves all three. Every sum here is at most 255 × (2r + 2), which
// fits 21 bits for r up to PACKED_RADIUS_LIMIT, and a value leaving a window
// was added to it before, so no field borrows from the next.
constexpr int64_t PACKED_RADIUS_LIMIT = 4110;
static_assert(255 * (2 * PACKED_RADIUS_LIMIT + 2) < (1 << 21));

inline uint64_t spread(uint32_t colour)
{
    return (uint64_t((colour >> 16) & 0xFF) << 42) | (uint64_t((colour >> 8) & 0xFF) << 21) |
           uint64_t(colour & 0xFF);
}

// The sums run over p, the colours already spread (p[i] = spread(c[i])).
void smooth_packed(const uint64_t* p, int32_t n, int64_t r, uint32_t* out)
{
    constexpr uint64_t FIELD = (uint64_t(1) << 21) - 1;
    // Both windows at i = 0: the sum of c[k mod n] for k = 1 … r, whole
    // cycles of the list (only when r >= n, so at most r values each) plus a
    // partial run from index 1.
    uint64_t right = 0;
    const int64_t cycles = r / n, rest = r % n;
    if (cycles > 0) {
        uint64_t total = 0;
        for (int32_t j = 0; j < n; ++j) total += p[j];
        right = uint64_t(cycles) * total;
    }
    for (int64_t k = 1, j = 1 % n; k <= rest; ++k) {
        right += p[j];
        if (++j == n) j = 0;
    }
    uint64_t left = right;
    int32_t leaving_right = int32_t(1 % n);
    int32_t entering_right = int32_t((r + 1) % n);
    const Quotient mean_of(2 * r + 2);
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t sum = 2 * p[i] + right + left;
        out[i] = (mean_of(int64_t(sum >> 42)) << 16) |
                 (mean_of(int64_t((sum >> 21) & FIELD)) << 8) | mean_of(int64_t(sum & FIELD));
        int64_t distance = i >= r ? i - r : r - i;
        if (distance >= n) distance %= n;
        right = right + p[entering_right] - p[leaving_right];
        left = left + p[i] - p[distance];
        if (++leaving_right == n) leaving_right = 0;
        if (++entering_right == n) entering_right = 0;
    }
}

uint32_t* row_of(Image* image, int32_t y)
{
    return image->pixels + size_t(y) * size_t(image->width);
}

// Line painter checks: a null image (or one without pixels) is reported.
bool painter_ready(const Image* image)
{
    if (!image || !image->pixels) {
        image_error();
        return false;
    }
    return true;
}

// Cursor over a NUL-terminated text that never reads past its end.
struct TextReader {
    const char* p;
    const char* end;

    bool at_end() const { return p >= end; }
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // Skips white space; returns how many characters were skipped.
    size_t skip_space()
    {
        const char* start = p;
        while (p < end && is_space(*p)) ++p;
        return size_t(p - start);
    }
    // A run of 1 to 10 decimal digits whose value fits a signed 32-bit int.
    bool read_decimal(int32_t& value)
    {
        int64_t v = 0;
        int digits = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            if (++digits > 10) return false;
            v = v * 10 + (*p - '0');
            ++p;
        }
        if (digits == 0 || v > INT32_MAX) return false;
        value = int32_t(v);
        return true;
    }
    // A run of 1 to 8 hexadecimal digits.
    bool read_hex(uint32_t& value)
    {
        uint32_t v = 0;
        int digits = 0;
        while (p < end) {
            char c = *p;
            uint32_t d;
            if (c >= '0' && c <= '9')
                d = uint32_t(c - '0');
            else if (c >= 'A' && c <= 'F')
                d = uint32_t(c - 'A' + 10);
            else if (c >= 'a' && c <= 'f')
                d = uint32_t(c - 'a' + 10);
            else
                break;
            if (++digits > 8) return false;
            v = (v << 4) | d;
            ++p;
        }
        if (digits == 0) return false;
        value = v;
        return true;
    }
};

constexpr char TEXT_TAG[] = "RST{";
constexpr int COLOURS_PER_LINE = 8;
constexpr long MAX_FILE_BYTES = 64L * 1024 * 1024;

// The block after the tag; null (not reported here) when it is malformed.
Raster* parse_block(TextReader in)
{
    int32_t count = 0, phase = 0;
    in.skip_space();
    if (!in.read_decimal(count)) return nullptr;
    if (in.skip_space() == 0 || !in.read_decimal(phase)) return nullptr;
    if (count > 0 ? phase >= count : phase != 0) return nullptr;
    // Every colour takes at least a separator and a digit: a count the
    // remaining text cannot hold is rejected before allocating.
    if (uint64_t(count) * 2 > uint64_t(in.end - in.p)) return nullptr;

    HeapPtr<uint32_t> colours(allocate_colours(count));
    if (!colours) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (in.skip_space() == 0 || !in.read_hex(colours.get()[i])) return nullptr;
    }
    in.skip_space();
    if (in.at_end() || *in.p != '}') return nullptr;

    HeapPtr<Raster> raster(static_cast<Raster*>(std::calloc(1, sizeof(Raster))));
    if (!raster) return nullptr;
    raster->count = count;
    raster->phase = phase;
    raster->colours = colours.release();
    return raster.release();
}

}  // namespace

void raster_error()
{
    std::fputs("RASTER error\n", stdout);
}

Raster* raster_new()
{
    HeapPtr<Raster> raster(static_cast<Raster*>(std::calloc(1, sizeof(Raster))));
    if (!raster) {
        raster_error();
        return nullptr;
    }
    raster->colours = allocate_colours(256);
    if (!raster->colours) {
        raster_error();
        return nullptr;
    }
    raster->count = 256;
    return raster.release();
}

void raster_destroy(Raster** owner)
{
    if (!owner || !*owner) {
        raster_error();
        return;
    }
    std::free((*owner)->colours);
    std::free(*owner);
    *owner = nullptr;
}

void raster_resize(Raster* raster, int32_t n)
{
    if (!raster) {
        raster_error();
        return;
    }
    uint32_t* colours = allocate_colours(n);
    if (!colours) {
        raster_error();
        return;
    }
    std::free(raster->colours);
    raster->colours = colours;
    raster->count = n;
    raster->phase = 0;
}

void raster_clear(Raster* raster)
{
    if (!raster || !raster->colours) {
        raster_error();
        return;
    }
    if (raster->count > 0) std::fill_n(raster->colours, raster->count, 0u);
}

Raster* raster_duplicate(const Raster* source)
{
    if (!source || !source->colours || source->count < 0) {
        raster_error();
        return nullptr;
    }
    uint32_t* colours = allocate_colours(source->count);
    if (!colours) {
        raster_error();
        return nullptr;
    }
    auto* copy = static_cast<Raster*>(std::calloc(1, sizeof(Raster)));
    if (!copy) {
        std::free(colours);
        raster_error();
        return nullptr;
    }
    std::copy_n(source->colours, source->count, colours);
    copy->count = source->count;
    copy->colours = colours;
    return copy;
}

int raster_equal(const Raster* a, const Raster* b)
{
    if (!a || !b) {
        raster_error();
        return 0;
    }
    if (a->count != b->count) return 0;
    if (a->count <= 0) return 1;
    if (!a->colours || !b->colours) {
        raster_error();
        return 0;
    }
    return std::equal(a->colours, a->colours + a->count, b->colours) ? 1 : 0;
}

IMAGE_PIXEL_LOOP void raster_draw_rows(const Raster* raster, Image* image)
{
    if (!draw_ready(raster, image)) return;
    const int32_t count = raster->count;
    int32_t index = first_index(raster);
    for (int32_t y = 0; y < image->height; ++y) {
        fill_pixels(row_of(image, y), size_t(image->width), raster->colours[index]);
        if (++index == count) index = 0;
    }
}

void raster_draw_columns(const Raster* raster, Image* image)
{
    if (!draw_ready(raster, image)) return;
    const int32_t count = raster->count;
    const int32_t width = image->width;
    // Build the first row, then every other row is a copy of it.
    uint32_t* first = image->pixels;
    int32_t index = first_index(raster);
    for (int32_t x = 0; x < width; ++x) {
        first[x] = raster->colours[index];
        if (++index == count) index = 0;
    }
    // In blocks of rows that double up to a few kilobytes, all copied from
    // the top (in the nearest cache): few calls of the block copy, which in
    // the browser each cost as much as a short row.
    const size_t row_bytes = size_t(width) * sizeof(uint32_t);
    const int32_t most = int32_t(std::max<size_t>(1, 16384 / std::max<size_t>(row_bytes, 1)));
    for (int32_t y = 1; y < image->height;) {
        const int32_t rows = std::min({y, most, image->height - y});
        std::memcpy(row_of(image, y), first, size_t(rows) * row_bytes);
        y += rows;
    }
}

void raster_blend_rows(const Raster* raster, Image* image, int32_t alpha)
{
    if (!draw_ready(raster, image)) return;
    const int32_t count = raster->count;
    int32_t index = first_index(raster);
    for (int32_t y = 0; y < image->height; ++y) {
        const Blend blend(raster->colours[index], alpha);
        uint32_t* row = row_of(image, y);
        for (int32_t x = 0; x < image->width; ++x) row[x] = blend(row[x]);
        if (++index == count) index = 0;
    }
}

void raster_blend_columns(const Raster* raster, Image* image, int32_t alpha)
{
    if (!draw_ready(raster, image)) return;
    const int32_t count = raster->count;
    const int32_t start = first_index(raster);
    for (int32_t y = 0; y < image->height; ++y) {
        uint32_t* row = row_of(image, y);
        int32_t index = start;
        for (int32_t x = 0; x < image->width; ++x) {
            row[x] = Blend(raster->colours[index], alpha)(row[x]);
            if (++index == count) index = 0;
        }
    }
}

void raster_copy_to_rows(const Raster* raster, Image* image)
{
    if (!draw_ready(raster, image)) return;
    const size_t n = size_t(std::min(raster->count, image->width));
    for (int32_t y = 0; y < image->height; ++y)
        std::memcpy(row_of(image, y), raster->colours, n * sizeof(uint32_t));
}

void raster_advance(Raster* raster)
{
    if (!raster || !raster->colours) {
        raster_error();
        return;
    }
    // phase + 1, back to 0 once it reaches count (no overflow at INT32_MAX).
    if (int64_t(raster->phase) + 1 >= raster->count)
        raster->phase = 0;
    else
        ++raster->phase;
}

void raster_smooth(Raster* raster, int32_t radius)
{
    if (!raster || !raster->colours || radius <= 0) {
        raster_error();
        return;
    }
    const int32_t n = raster->count;
    if (n <= 0) return;
    HeapPtr<uint32_t> scratch(static_cast<uint32_t*>(std::malloc(size_t(n) * sizeof(uint32_t))));
    if (!scratch) {
        raster_error();
        return;
    }
    const uint32_t* c = raster->colours;
    const int64_t r = radius;
    if (r <= PACKED_RADIUS_LIMIT) {
        HeapPtr<uint64_t> spread_colours(
            static_cast<uint64_t*>(std::malloc(size_t(n) * sizeof(uint64_t))));
        if (!spread_colours) {
            raster_error();
            return;
        }
        for (int32_t i = 0; i < n; ++i) spread_colours.get()[i] = spread(c[i]);
        smooth_packed(spread_colours.get(), n, r, scratch.get());
        std::memcpy(raster->colours, scratch.get(), size_t(n) * sizeof(uint32_t));
        return;
    }
    auto channel = [](uint32_t colour, int ch) {
        return int64_t((colour >> (16 - 8 * ch)) & 0xFF);
    };

    // Sliding sums per channel of the r right neighbours R(i) = sum over
    // k = 1 … r of c[(i + k) mod n] and the r left ones L(i) = sum of
    // c[|i − k| mod n]. At i = 0 both are the same sum of c[k mod n],
    // k = 1 … r: whole cycles of the list plus a partial run from index 1.
    int64_t total[3] = {0, 0, 0};
    for (int32_t j = 0; j < n; ++j)
        for (int ch = 0; ch < 3; ++ch) total[ch] += channel(c[j], ch);
    int64_t right[3], left[3];
    const int64_t cycles = r / n;
    const int64_t rest = r % n;
    for (int ch = 0; ch < 3; ++ch) right[ch] = cycles * total[ch];
    for (int64_t k = 1, j = 1 % n; k <= rest; ++k) {
        for (int ch = 0; ch < 3; ++ch) right[ch] += channel(c[j], ch);
        if (++j == n) j = 0;
    }
    for (int ch = 0; ch < 3; ++ch) left[ch] = right[ch];

    // Indices that move one step per i: (i + 1) mod n leaves the right window
    // and (i + r + 1) mod n enters it; c[i] enters the left window and
    // c[|i − r| mod n] leaves it.
    int32_t leaving_right = int32_t(1 % n);
    int32_t entering_right = int32_t((r + 1) % n);
    const int64_t divisor = 2 * r + 2;
    const Quotient mean_of(divisor);
    uint32_t* out = scratch.get();
    for (int32_t i = 0; i < n; ++i) {
        uint32_t colour = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const int64_t sum = 2 * channel(c[i], ch) + right[ch] + left[ch];
            colour |= mean_of(sum) << (16 - 8 * ch);
        }
        out[i] = colour;

        int64_t distance = i >= r ? i - r : r - i;
        if (distance >= n) distance %= n;
        for (int ch = 0; ch < 3; ++ch) {
            right[ch] += channel(c[entering_right], ch) - channel(c[leaving_right], ch);
            left[ch] += channel(c[i], ch) - channel(c[distance], ch);
        }
        if (++leaving_right == n) leaving_right = 0;
        if (++entering_right == n) entering_right = 0;
    }
    std::memcpy(raster->colours, out, size_t(n) * sizeof(uint32_t));
}

char* raster_to_text(const Raster* raster)
{
    if (!raster || raster->count < 0 || !raster->colours) {
        raster_error();
        return nullptr;
    }
    // Header at most "RST{\n" + two 10-digit numbers, a space and a line
    // feed; each colour at most 8 digits and a separator; "}\n" and the NUL.
    const size_t capacity = 32 + size_t(raster->count) * 9 + 3;
    HeapPtr<char> text(static_cast<char*>(std::malloc(capacity)));
    if (!text) {
        raster_error();
        return nullptr;
    }
    char* out = text.get();
    // The phase is written as drawing uses it, in 0 … count − 1 (0 when
    // empty), so that any raster reads back.
    const int32_t phase = raster->count > 0 ? first_index(raster) : 0;
    size_t used =
        size_t(std::snprintf(out, capacity, "%s\n%d %d\n", TEXT_TAG, raster->count, phase));
    for (int32_t i = 0; i < raster->count; ++i) {
        bool line_end = (i + 1) % COLOURS_PER_LINE == 0 || i + 1 == raster->count;
        used += size_t(std::snprintf(out + used, capacity - used, "%06X%c", raster->colours[i],
                                     line_end ? '\n' : ' '));
    }
    std::snprintf(out + used, capacity - used, "}\n");
    return text.release();
}

Raster* raster_from_text(const char* text)
{
    if (!text) {
        raster_error();
        return nullptr;
    }
    const char* tag = std::strstr(text, TEXT_TAG);
    Raster* raster = nullptr;
    if (tag) {
        const char* start = tag + sizeof(TEXT_TAG) - 1;
        raster = parse_block(TextReader{start, start + std::strlen(start)});
    }
    if (!raster) raster_error();
    return raster;
}

Raster* raster_load(const char* path)
{
    if (!path) {
        raster_error();
        return nullptr;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        raster_error();
        return nullptr;
    }
    // Read in blocks up to the size limit, so that no declared or reported
    // size is trusted.
    size_t capacity = 4096, size = 0;
    HeapPtr<char> buffer(static_cast<char*>(std::malloc(capacity + 1)));
    bool ok = buffer != nullptr;
    while (ok) {
        if (size == capacity) {
            if (capacity >= size_t(MAX_FILE_BYTES)) {
                ok = false;
                break;
            }
            capacity *= 2;
            char* grown = static_cast<char*>(std::realloc(buffer.get(), capacity + 1));
            if (!grown) {
                ok = false;
                break;
            }
            (void)buffer.release();
            buffer.reset(grown);
        }
        size_t got = std::fread(buffer.get() + size, 1, capacity - size, file);
        size += got;
        if (got == 0) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    if (!ok) {
        raster_error();
        return nullptr;
    }
    buffer.get()[size] = '\0';
    return raster_from_text(buffer.get());
}

int raster_save(const Raster* raster, const char* path)
{
    if (!raster || !raster->colours || raster->count <= 0 || !path) {
        raster_error();
        return 0;
    }
    HeapPtr<char> text(raster_to_text(raster));
    if (!text) return 0;  // already reported
    std::FILE* file = std::fopen(path, "w");
    if (!file) {
        raster_error();
        return 0;
    }
    const size_t length = std::strlen(text.get());
    bool ok = std::fwrite(text.get(), 1, length, file) == length;
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) {
        raster_error();
        return 0;
    }
    return 1;
}

void image_fill_row(Image* image, int32_t y, uint32_t colour)
{
    if (!painter_ready(image)) return;
    if (y < 0 || y >= image->height || image->width <= 0) return;
    fill_pixels(row_of(image, y), size_t(image->width), colour);
}

void image_fill_column(Image* image, int32_t x, uint32_t colour)
{
    if (!painter_ready(image)) return;
    if (x < 0 || x >= image->width) return;
    uint32_t* p = image->pixels + x;
    for (int32_t y = 0; y < image->height; ++y, p += image->width) *p = colour;
}

void image_blend_row(Image* image, int32_t y, uint32_t colour, int32_t alpha)
{
    if (!painter_ready(image)) return;
    if (y < 0 || y >= image->height || image->width <= 0) return;
    const Blend blend(colour, alpha);
    uint32_t* row = row_of(image, y);
    for (int32_t x = 0; x < image->width; ++x) row[x] = blend(row[x]);
}

void image_blend_column(Image* image, int32_t x, uint32_t colour, int32_t alpha)
{
    if (!painter_ready(image)) return;
    if (x < 0 || x >= image->width) return;
    const Blend blend(colour, alpha);
    uint32_t* p = image->pixels + x;
    for (int32_t y = 0; y < image->height; ++y, p += image->width) *p = blend(*p);
}
