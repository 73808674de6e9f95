// The pictures and icons of assets.hpp. Colours are rounded once, at the
// end, to the nearest 8-bit value. Powers and arc sines come from pmath.hpp,
// not the C library, so every platform draws the same bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "assets/assets.hpp"
#include "assets/pmath.hpp"

namespace {

// ---- Pictures and files -----------------------------------------------------

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row-major

    Picture(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), 0) {}
    uint32_t& at(int x, int y)
    {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    uint32_t at(int x, int y) const
    {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

bool write_file(const std::string& path, const std::string& bytes)
{
    // Through stdio, not a stream: the web version carries this code, and C++
    // streams would more than double its size.
    FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "gfxgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Raw PPM, maxval 255.
bool write_ppm(const std::string& path, const Picture& p)
{
    std::string bytes =
        "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    for (uint32_t v : p.pixels) {
        bytes.push_back(char((v >> 16) & 0xFF));
        bytes.push_back(char((v >> 8) & 0xFF));
        bytes.push_back(char(v & 0xFF));
    }
    return write_file(path, bytes);
}

// Raw PBM: a non-zero pixel becomes a set bit, which the demo's reader turns
// into white ink; rows start on a new byte, most significant bit first.
bool write_pbm(const std::string& path, const Picture& p)
{
    std::string bytes = "P4\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n";
    for (int y = 0; y < p.height; ++y) {
        for (int x0 = 0; x0 < p.width; x0 += 8) {
            unsigned byte = 0;
            for (int b = 0; b < 8 && x0 + b < p.width; ++b)
                if (p.at(x0 + b, y) != 0) byte |= 0x80u >> b;
            bytes.push_back(char(byte));
        }
    }
    return write_file(path, bytes);
}

// PNG, 8-bit RGBA, from a picture whose pixels are 0xAARRGGBB. Each row is
// filtered (the filter whose output has the smallest sum of magnitudes, as
// libpng chooses) and the whole is deflated with the fixed Huffman codes and
// greedy LZ77 matches: a few dozen lines, the same bytes on every platform.
uint32_t crc32(std::string_view bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t adler32(std::string_view bytes)
{
    uint32_t a = 1, b = 0;
    for (char c : bytes) {
        a = (a + uint8_t(c)) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

void put_be32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

void put_chunk(std::string& out, std::string_view type, std::string_view data)
{
    put_be32(out, uint32_t(data.size()));
    const std::string body = std::string(type) + std::string(data);
    out += body;
    put_be32(out, crc32(body));
}

// Bits into bytes, least significant first, as deflate packs them.
struct BitWriter {
    std::string& out;
    uint32_t pending = 0;
    int count = 0;

    void bits(uint32_t value, int n)
    {
        pending |= value << count;
        count += n;
        for (; count >= 8; count -= 8, pending >>= 8) out.push_back(char(pending & 0xFF));
    }
    // Huffman codes go most significant bit first.
    void code(uint32_t value, int n)
    {
        uint32_t reversed = 0;
        for (int i = 0; i < n; ++i) reversed |= ((value >> i) & 1u) << (n - 1 - i);
        bits(reversed, n);
    }
    void flush()
    {
        if (count > 0) out.push_back(char(pending & 0xFF));
        pending = 0;
        count = 0;
    }
};

// A literal byte or a length code (256 ends the block) in the fixed codes.
void put_symbol(BitWriter& w, int symbol)
{
    if (symbol < 144)
        w.code(0x30u + uint32_t(symbol), 8);
    else if (symbol < 256)
        w.code(0x190u + uint32_t(symbol - 144), 9);
    else if (symbol < 280)
        w.code(uint32_t(symbol - 256), 7);
    else
        w.code(0xC0u + uint32_t(symbol - 280), 8);
}

constexpr std::array<int, 29> LENGTH_BASE = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> DISTANCE_BASE = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};

// value's code in a table of bases: the last base at or below it.
template <std::size_t N>
int code_for(const std::array<int, N>& base, int value)
{
    int i = int(N) - 1;
    while (base[std::size_t(i)] > value) --i;
    return i;
}

std::string deflate(std::string_view data)
{
    constexpr std::size_t WINDOW = 32768, MIN_MATCH = 3, MAX_MATCH = 258, CHAIN = 128;
    std::string out;
    BitWriter w{out};
    w.bits(1, 1);  // the last block,
    w.bits(1, 2);  // with the fixed codes
    const std::size_t n = data.size();
    // Where each run of three bytes was last seen, and before that.
    std::vector<int> head(1 << 15, -1), previous(n, -1);
    auto hash = [&](std::size_t i) {
        return ((uint32_t(uint8_t(data[i])) << 10) ^ (uint32_t(uint8_t(data[i + 1])) << 5) ^
                uint8_t(data[i + 2])) &
               0x7FFFu;
    };
    auto remember = [&](std::size_t i) {
        if (i + MIN_MATCH > n) return;
        const uint32_t h = hash(i);
        previous[i] = head[h];
        head[h] = int(i);
    };
    for (std::size_t i = 0; i < n;) {
        std::size_t best = 0, distance = 0;
        if (i + MIN_MATCH <= n) {
            const std::size_t limit = std::min(MAX_MATCH, n - i);
            int candidate = head[hash(i)];
            for (std::size_t tries = 0;
                 candidate >= 0 && i - std::size_t(candidate) <= WINDOW && tries < CHAIN; ++tries) {
                std::size_t length = 0;
                while (length < limit && data[std::size_t(candidate) + length] == data[i + length])
                    ++length;
                if (length > best) {
                    best = length;
                    distance = i - std::size_t(candidate);
                    if (length == limit) break;
                }
                candidate = previous[std::size_t(candidate)];
            }
        }
        if (best >= MIN_MATCH) {
            const int l = code_for(LENGTH_BASE, int(best));
            put_symbol(w, 257 + l);
            w.bits(uint32_t(int(best) - LENGTH_BASE[std::size_t(l)]), LENGTH_EXTRA[std::size_t(l)]);
            const int d = code_for(DISTANCE_BASE, int(distance));
            w.code(uint32_t(d), 5);
            w.bits(uint32_t(int(distance) - DISTANCE_BASE[std::size_t(d)]), d < 4 ? 0 : d / 2 - 1);
            for (std::size_t k = 0; k < best; ++k) remember(i + k);
            i += best;
        } else {
            put_symbol(w, uint8_t(data[i]));
            remember(i);
            ++i;
        }
    }
    put_symbol(w, 256);
    w.flush();
    return out;
}

// The five PNG filters of one row: 0 none, 1 sub, 2 up, 3 average, 4 Paeth;
// bpp bytes a pixel, above is the previous row (zeros for the first).
std::string filter_row(int type, std::string_view row, std::string_view above, std::size_t bpp)
{
    std::string out(1, char(type));
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= bpp ? uint8_t(row[i - bpp]) : 0;
        const int b = uint8_t(above[i]);
        const int c = i >= bpp ? uint8_t(above[i - bpp]) : 0;
        int predicted = 0;
        if (type == 1) predicted = a;
        if (type == 2) predicted = b;
        if (type == 3) predicted = (a + b) / 2;
        if (type == 4) {
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                      pc = std::abs(p - c);
            predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        out.push_back(char((uint8_t(row[i]) - predicted) & 0xFF));
    }
    return out;
}

bool write_png(const std::string& path, const Picture& p)
{
    const std::size_t stride = std::size_t(p.width) * 4;
    std::string rows;  // R G B A
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.at(x, y);
            for (int shift : {16, 8, 0, 24}) rows.push_back(char((v >> shift) & 0xFF));
        }
    }
    std::string filtered;
    const std::string zeros(stride, '\0');
    for (int y = 0; y < p.height; ++y) {
        const std::string_view row(rows.data() + std::size_t(y) * stride, stride);
        const std::string_view above =
            y > 0 ? std::string_view(rows.data() + std::size_t(y - 1) * stride, stride) : zeros;
        std::string best;
        long best_sum = 0;
        for (int type = 0; type < 5; ++type) {
            std::string candidate = filter_row(type, row, above, 4);
            long sum = 0;
            for (std::size_t i = 1; i < candidate.size(); ++i)
                sum += std::abs(int(int8_t(candidate[i])));
            if (best.empty() || sum < best_sum) {
                best = std::move(candidate);
                best_sum = sum;
            }
        }
        filtered += best;
    }
    std::string zlib = {char(0x78), char(0x01)};
    zlib += deflate(filtered);
    put_be32(zlib, adler32(filtered));

    std::string header;
    put_be32(header, uint32_t(p.width));
    put_be32(header, uint32_t(p.height));
    header +=
        std::string{char(8), char(6), char(0), char(0), char(0)};  // 8 bits, RGBA, no interlace
    std::string bytes = "\x89PNG\r\n\x1a\n";
    put_chunk(bytes, "IHDR", header);
    put_chunk(bytes, "IDAT", zlib);
    put_chunk(bytes, "IEND", "");
    return write_file(path, bytes);
}

// ---- Colour arithmetic ------------------------------------------------------

struct Rgb {
    double r, g, b;
};

Rgb operator+(Rgb a, Rgb b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb operator*(Rgb a, double k)
{
    return {a.r * k, a.g * k, a.b * k};
}
Rgb mix(Rgb a, Rgb b, double t)
{
    return a * (1.0 - t) + b * t;
}

double clamp01(double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// sRGB transfer, both ways, on values in 0..1.
double to_linear(double v)
{
    return v <= 0.04045 ? v / 12.92 : pmath_pow((v + 0.055) / 1.055, 2.4);
}
double to_display(double v)
{
    v = clamp01(v);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * pmath_pow(v, 1.0 / 2.4) - 0.055;
}

Rgb from_hex(uint32_t c)
{
    return {to_linear(double((c >> 16) & 0xFF) / 255.0), to_linear(double((c >> 8) & 0xFF) / 255.0),
            to_linear(double(c & 0xFF) / 255.0)};
}

int to_byte(double display)
{
    return int(std::floor(clamp01(display) * 255.0 + 0.5));
}

// A linear colour as a pixel that is never 0, so it never turns transparent.
uint32_t opaque_pixel(Rgb linear)
{
    const int r = to_byte(to_display(linear.r));
    const int g = to_byte(to_display(linear.g));
    int b = to_byte(to_display(linear.b));
    if (r == 0 && g == 0 && b == 0) b = 1;
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

struct Vec {
    double x, y, z;
};

double dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec normalized(Vec v)
{
    const double n = std::sqrt(dot(v, v));
    return {v.x / n, v.y / n, v.z / n};
}

// x^n for a whole exponent, by repeated squaring.
double power(double x, int n)
{
    double result = 1.0;
    while (n > 0) {
        if (n & 1) result *= x;
        x *= x;
        n >>= 1;
    }
    return result;
}

// ---- Balls ------------------------------------------------------------------

constexpr int BALL_SIZE = 32;

// Fifteen jewel colours around the hue circle, then a pearl.
constexpr std::array<uint32_t, BALL_FILE_COUNT> BALL_COLOURS = {
    0xE0142C,  // ruby
    0xF05A12,  // orange
    0xF5A00A,  // amber
    0xF2DC1E,  // lemon
    0x9CD41C,  // lime
    0x2EBE3A,  // green
    0x0FA878,  // emerald
    0x0AAAB0,  // teal
    0x1CC4F0,  // sky
    0x1E7CEE,  // azure
    0x2A40E0,  // sapphire
    0x5A2ED8,  // indigo
    0x9030E0,  // violet
    0xC826C0,  // magenta
    0xF0408C,  // rose
    0xC4CAD8,  // pearl
};

// Lit colour of the sphere point with unit normal n, for a body colour base.
Rgb shade_sphere(Vec n, Rgb base)
{
    const Vec light = normalized({-0.55, -0.7, 0.75});
    const Vec half = normalized({light.x, light.y, light.z + 1.0});
    const Vec bounce = normalized({0.35, 0.85, 0.25});
    const double diffuse = std::max(0.0, dot(n, light));
    const double back = std::max(0.0, dot(n, bounce));
    const double h = std::max(0.0, dot(n, half));
    const double specular = 1.1 * power(h, 80) + 0.22 * power(h, 12);
    const Rgb white{1.0, 1.0, 1.0};
    return base * (0.035 + 0.95 * diffuse + 0.22 * back * back) + white * specular;
}

// A ball on a transparent square. A pixel belongs to the disc when its centre
// lies within the radius; each is shaded from 4 x 4 samples that lie on the
// sphere, averaged in linear light.
Picture draw_ball(uint32_t colour)
{
    constexpr int size = BALL_SIZE;
    constexpr int grid = 4;
    const Rgb base = from_hex(colour);
    const double radius = size / 2.0;
    Picture ball(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int ex = 2 * x + 1 - size, ey = 2 * y + 1 - size;
            if (ex * ex + ey * ey > size * size) continue;
            Rgb sum{0.0, 0.0, 0.0};
            int count = 0;
            for (int j = 0; j < grid; ++j) {
                for (int i = 0; i < grid; ++i) {
                    const double u = (x + (i + 0.5) / grid - radius) / radius;
                    const double v = (y + (j + 0.5) / grid - radius) / radius;
                    const double rr = u * u + v * v;
                    if (rr >= 1.0) continue;
                    sum = sum + shade_sphere({u, v, std::sqrt(1.0 - rr)}, base);
                    ++count;
                }
            }
            if (count == 0) {
                // The centre lies on the disc but no sample does: take the rim.
                const double u = ex / double(size), v = ey / double(size);
                const double n = std::sqrt(u * u + v * v) * 1.0001;
                sum = shade_sphere({u / n, v / n, 0.0}, base);
                count = 1;
            }
            ball.at(x, y) = opaque_pixel(sum * (1.0 / count));
        }
    }
    return ball;
}

// ---- Display letters ----------------------------------------------------------
// The logo and the tube share one set of geometric letters, each a union of
// rounded boxes and slanted bands in its own box: x from 0 to its width, y from
// 0 (top) to the height.

struct LetterStyle {
    double width;  // width of a round letter; I is one stroke, M is wider
    double height;
    double stroke;
    double radius;  // outer corner radius of the round letters
};

double letter_width(char c, const LetterStyle& s)
{
    if (c == 'I') return s.stroke;
    if (c == 'M') return s.width * 1.3;
    if (c == 'Q') return s.width + s.stroke * 0.5;
    return s.width;
}

// Inside the box (x0, y0)-(x1, y1) whose corners are rounded with the radii
// top-left, top-right, bottom-right, bottom-left.
bool in_round_box(double x, double y, double x0, double y0, double x1, double y1, double tl,
                  double tr, double br, double bl)
{
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    auto outside_corner = [&](double cx, double cy, double r, bool left, bool top) {
        if (r <= 0.0) return false;
        if ((left ? x >= cx : x < cx) || (top ? y >= cy : y < cy)) return false;
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r;
    };
    return !outside_corner(x0 + tl, y0 + tl, tl, true, true) &&
           !outside_corner(x1 - tr, y0 + tr, tr, false, true) &&
           !outside_corner(x1 - br, y1 - br, br, false, false) &&
           !outside_corner(x0 + bl, y1 - bl, bl, true, false);
}

// A closed outline of the given stroke: the box minus its inset.
bool in_round_ring(double x, double y, double x0, double y0, double x1, double y1, double tl,
                   double tr, double br, double bl, double t)
{
    auto inner = [t](double r) { return std::max(r - t, 0.0); };
    return in_round_box(x, y, x0, y0, x1, y1, tl, tr, br, bl) &&
           !in_round_box(x, y, x0 + t, y0 + t, x1 - t, y1 - t, inner(tl), inner(tr), inner(br),
                         inner(bl));
}

// Distance from (x, y) to the infinite line through a and b.
double line_distance(double x, double y, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    return std::fabs((x - ax) * dy - (y - ay) * dx) / std::sqrt(dx * dx + dy * dy);
}

// What covers a point of a letter: nothing, the letter's body, or a tail
// (the Q's), which the logo leaves whole where it cuts slits into bodies.
enum class Ink { none, body, tail };

Ink letter_ink(char c, double x, double y, const LetterStyle& s)
{
    const double w = letter_width(c, s), h = s.height, t = s.stroke;
    const double r = std::min(s.radius, std::min(w, h) / 2.0);
    if (y < 0.0 || y >= h + t) return Ink::none;
    auto body_if = [](bool inside) { return inside ? Ink::body : Ink::none; };
    switch (c) {
        case 'I':
            return body_if(x >= 0.0 && x < w && y < h);
        case 'O':
            return body_if(in_round_ring(x, y, 0, 0, w, h, r, r, r, r, t));
        case 'Q': {
            // An O with a tighter lower right corner and a short tail through
            // it, pointing out at 45 degrees, with a thin cut into the ring along
            // either side.
            const double ring = w - t * 0.5;
            const double rq = std::min(r, std::min(ring, h) / 2.0), corner = std::min(rq, t * 0.6);
            constexpr double diagonal = 0.70710678118654752;
            const double px = ring - corner + corner * diagonal,
                         py = h - corner + corner * diagonal;
            const double along = ((x - px) + (y - py)) * diagonal;
            const double across = std::fabs((x - px) - (y - py)) * diagonal;
            const double half = t * 0.36;
            if (across < half && along >= -t * 1.0 && along < t * 0.85) return Ink::tail;
            if (across < half + std::max(2.0, t * 0.12) && along >= -t * 1.4) return Ink::none;
            return body_if(in_round_ring(x, y, 0, 0, ring, h, rq, rq, corner, rq, t));
        }
        case 'D':
            return body_if(in_round_ring(x, y, 0, 0, w, h, 0, r, r, 0, t));
        case 'R': {
            const double bowl = std::floor(h * 0.56);
            const double rb = std::min(r, bowl / 2.0);
            if (x >= 0.0 && x < t && y < h) return Ink::body;
            if (in_round_ring(x, y, 0, 0, w, bowl, 0, rb, rb, 0, t)) return Ink::body;
            // The leg runs from where the bowl meets the stem to the bottom right.
            const double ax = t * 0.8, ay = bowl - t * 0.5, bx = w - t * 0.55, by = h;
            return body_if(y >= bowl - t && y < h && x < w && x >= t &&
                           line_distance(x, y, ax, ay, bx, by) < t * 0.52);
        }
        case 'E': {
            if (x < 0.0 || x >= w || y >= h) return Ink::none;
            const double mid = (h - t) / 2.0;
            return body_if(x < t || y < t || y >= h - t ||
                           (y >= mid && y < mid + t && x < w * 0.8));
        }
        case 'M': {
            if (x < 0.0 || x >= w || y >= h) return Ink::none;
            if (x < t || x >= w - t) return Ink::body;
            // A V between the stems whose lower edge leaves the stems' inner top
            // corners and meets in the middle.
            const double c = w / 2.0, point = h * 0.64;
            const double slope = point / (c - t);
            const double lower = point - slope * std::fabs(x - c);
            const double thick = t * 0.9 * std::sqrt(1.0 + slope * slope) / slope;
            return body_if(y < lower && y >= lower - thick);
        }
        default:
            return Ink::none;
    }
}

// A row of letters starting at x = 0, each leaning right by slant pixels per
// pixel of height (measured from its baseline).
struct LetterRow {
    std::string_view text;
    LetterStyle style;
    double gap;
    double slant;
};

double row_width(const LetterRow& row)
{
    double w = row.slant * row.style.height;
    for (std::size_t i = 0; i < row.text.size(); ++i)
        w += letter_width(row.text[i], row.style) + (i + 1 < row.text.size() ? row.gap : 0.0);
    return w;
}

Ink row_ink(const LetterRow& row, double x, double y)
{
    x -= row.slant * (row.style.height - y);
    for (char c : row.text) {
        const double w = letter_width(c, row.style);
        if (x < w + row.style.stroke * 0.3) return letter_ink(c, x, y, row.style);
        x -= w + row.gap;
    }
    return Ink::none;
}

// ---- Logo ----------------------------------------------------------------------

// Horizontal slits across the lower half of a letter row, widening towards the
// baseline: centre and thickness, both as fractions of the row height.
constexpr std::array<std::array<double, 2>, 4> LOGO_SLITS = {{
    {0.60, 0.018},
    {0.71, 0.027},
    {0.815, 0.036},
    {0.915, 0.045},
}};

bool in_slit(double y, double height)
{
    for (const auto& s : LOGO_SLITS) {
        const double centre = s[0] * height, half = s[1] * height / 2.0;
        if (y >= centre - half && y < centre + half) return true;
    }
    return false;
}

// The logo's lettering: "QIRO" in big leaning letters with "DEMO" beneath at
// the same width, laid out on a canvas that leaves a margin round the ink.
struct LogoLayout {
    LetterRow top;
    LetterRow bottom;
    double bottom_y;  // where the lower row starts
    int canvas_width;
    int canvas_height;
};

LogoLayout logo_layout()
{
    constexpr double target_width = 300.0, slant = 0.2;
    LetterRow top{"QIRO", {0.0, 128.0, 26.0, 30.0}, 12.0, slant};
    top.style.width = (target_width - row_width(top)) / 3.0;  // three round letters share the rest
    LetterRow bottom{"DEMO", {0.0, 56.0, 15.0, 18.0}, 12.0, slant};
    bottom.style.width = (target_width - row_width(bottom)) / 4.3;
    const double bottom_y = top.style.height + 24.0;
    return {top, bottom, bottom_y, int(target_width) + 8, int(bottom_y + bottom.style.height) + 8};
}

// Whether the canvas point (px, py) is inked.
bool logo_ink(const LogoLayout& layout, double px, double py)
{
    if (py < layout.bottom_y) {
        const Ink i = row_ink(layout.top, px, py);
        return i == Ink::tail || (i == Ink::body && !in_slit(py, layout.top.style.height));
    }
    return row_ink(layout.bottom, px, py - layout.bottom_y) != Ink::none;
}

// The smallest box of canvas pixels, sampled at their centres, that holds
// all the ink: left, upper, right, lower, inclusive.
std::array<int, 4> logo_ink_box(const LogoLayout& layout)
{
    int left = layout.canvas_width, right = -1, upper = layout.canvas_height, lower = -1;
    for (int y = 0; y < layout.canvas_height; ++y)
        for (int x = 0; x < layout.canvas_width; ++x)
            if (logo_ink(layout, x + 0.5, y + 0.5)) {
                left = std::min(left, x);
                right = std::max(right, x);
                upper = std::min(upper, y);
                lower = std::max(lower, y);
            }
    return {left, upper, right, lower};
}

// The logo, white on transparent, cropped to its ink: 297 x 208 pixels, so it
// fits the 320 x 240 frame wherever the logo part jitters it.
Picture draw_logo()
{
    const LogoLayout layout = logo_layout();
    const auto [left, upper, right, lower] = logo_ink_box(layout);
    Picture logo(right - left + 1, lower - upper + 1);
    for (int y = 0; y < logo.height; ++y)
        for (int x = 0; x < logo.width; ++x)
            logo.at(x, y) = logo_ink(layout, x + left + 0.5, y + upper + 0.5) ? 0xFFFFFF : 0;
    return logo;
}

// ---- Icon ----------------------------------------------------------------------

// The logo on a rounded dark square, its letters shaded from gold at the top
// to red at the bottom, size x size pixels as 0xAARRGGBB. Each pixel averages
// a grid of samples fine enough that every logo pixel is sampled, in linear
// light; alpha is the share of samples that fall on the square.
Picture draw_icon(int size)
{
    const LogoLayout layout = logo_layout();
    const auto [left, upper, right, lower] = logo_ink_box(layout);
    const double logo_w = right - left + 1, logo_h = lower - upper + 1;
    const double scale = size * 0.84 / logo_w;  // icon pixels per logo pixel
    const double x0 = (size - logo_w * scale) / 2.0, y0 = (size - logo_h * scale) / 2.0;
    const double corner = size * 0.18;
    const int grid = std::max(4, int(std::ceil(2.0 / scale)));
    const Rgb gold = from_hex(0xFFD640), red = from_hex(0xE0203C);
    const Rgb sky = from_hex(0x28206A), night = from_hex(0x06040E);

    Picture icon(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgb sum{0.0, 0.0, 0.0};
            int covered = 0;
            for (int j = 0; j < grid; ++j) {
                for (int i = 0; i < grid; ++i) {
                    const double sx = x + (i + 0.5) / grid, sy = y + (j + 0.5) / grid;
                    if (!in_round_box(sx, sy, 0, 0, size, size, corner, corner, corner, corner))
                        continue;
                    ++covered;
                    const double lx = (sx - x0) / scale + left, ly = (sy - y0) / scale + upper;
                    const double t = std::clamp((ly - upper) / logo_h, 0.0, 1.0);
                    sum = sum + (logo_ink(layout, lx, ly) ? mix(gold, red, t)
                                                          : mix(sky, night, sy / size));
                }
            }
            if (covered == 0) continue;
            const Rgb c = sum * (1.0 / covered);
            const int alpha = to_byte(double(covered) / (grid * grid));
            icon.at(x, y) = uint32_t(alpha) << 24 | uint32_t(to_byte(to_display(c.r))) << 16 |
                            uint32_t(to_byte(to_display(c.g))) << 8 |
                            uint32_t(to_byte(to_display(c.b)));
        }
    }
    return icon;
}

// ---- Tube ----------------------------------------------------------------------

constexpr int TUBE_WIDTH = 320;  // the frame's width (the pictures' test holds them to the frame)
constexpr int TUBE_HEIGHT = 48;

// Chrome: the sky and the ground a polished surface with normal n reflects
// towards the viewer, plus two lights.
Rgb chrome(Vec n)
{
    const Vec view{0.0, 0.0, 1.0};
    const double k = 2.0 * dot(n, view);
    const Vec r{k * n.x, k * n.y, k * n.z - 1.0};
    const double elevation = -r.y - 0.12;  // screen y grows downwards
    Rgb env;
    if (elevation >= 0.0) {
        const Rgb horizon{0.92, 0.96, 1.0}, zenith{0.03, 0.12, 0.55};
        env = mix(horizon, zenith, pmath_pow(std::min(elevation, 1.0), 0.55));
    } else {
        const Rgb horizon{0.015, 0.01, 0.02}, far{0.75, 0.42, 0.18};
        env = mix(horizon, far, pmath_pow(std::min(-elevation, 1.0), 0.7));
    }
    // The sun up left makes a spot on the end caps; a long lamp above the
    // viewer makes the streak along the top of the tube.
    const Vec sun = normalized({-0.45, -0.6, 0.66}), lamp = normalized({0.0, -0.96, 0.28});
    const double s = std::max(0.0, dot(r, sun)), l = std::max(0.0, dot(r, lamp));
    return env * 0.92 + Rgb{1.0, 1.0, 0.95} * (1.4 * power(s, 60) + 0.9 * power(l, 40));
}

// Gloss paint of colour base on a surface with normal n.
Rgb paint(Vec n, Rgb base)
{
    const Vec light = normalized({-0.45, -0.6, 0.66});
    const double diffuse = std::max(0.0, dot(n, light));
    const Vec half = normalized({light.x, light.y, light.z + 1.0});
    const double h = std::max(0.0, dot(n, half));
    const double fresnel = 0.04 + 0.5 * power(1.0 - n.z, 4);
    return base * (0.12 + 0.9 * diffuse) + chrome(n) * fresnel +
           Rgb{1.0, 1.0, 1.0} * (0.9 * power(h, 50));
}

// A chrome capsule lying across the picture with "QIRODEMO" painted round it
// in red with a dark rim. Pixels off the capsule are 0; the others never are.
Picture draw_tube()
{
    constexpr int grid = 4;
    const double radius = TUBE_HEIGHT / 2.0;
    const double reach = 0.92;  // letters cover the angles -reach .. reach
    LetterRow name{"QIRODEMO", {24.0, 2.0 * radius * reach, 8.0, 10.0}, 6.0, 0.2};
    const double text_left = std::floor((TUBE_WIDTH - row_width(name)) / 2.0);
    const double rim = 1.3;
    const Rgb red = from_hex(0xD01818), dark{0.004, 0.004, 0.006};

    auto sample = [&](double px, double py, bool& on) -> Rgb {
        const double axis = std::clamp(px, radius, TUBE_WIDTH - radius);
        const double u = (px - axis) / radius, v = (py - radius) / radius;
        const double rr = u * u + v * v;
        on = rr < 1.0;
        if (!on) return {0.0, 0.0, 0.0};
        const Vec n{u, v, std::sqrt(1.0 - rr)};
        // Position on the surface: along the axis, and the arc from the top.
        const double sx = px - text_left;
        const double sy = radius * (pmath_asin(v) + reach);
        if (u == 0.0) {
            if (row_ink(name, sx, sy) != Ink::none) return paint(n, red);
            for (int k = 0; k < 8; ++k) {
                constexpr double d = 0.70710678118654752;
                constexpr std::array<std::array<double, 2>, 8> dirs = {
                    {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {d, d}, {-d, d}, {d, -d}, {-d, -d}}};
                if (row_ink(name, sx + rim * dirs[std::size_t(k)][0],
                            sy + rim * dirs[std::size_t(k)][1]) != Ink::none)
                    return paint(n, dark);
            }
        }
        return chrome(n);
    };

    Picture tube(TUBE_WIDTH, TUBE_HEIGHT);
    for (int y = 0; y < TUBE_HEIGHT; ++y) {
        for (int x = 0; x < TUBE_WIDTH; ++x) {
            bool centre_on = false;
            sample(x + 0.5, y + 0.5, centre_on);
            if (!centre_on) continue;
            Rgb sum{0.0, 0.0, 0.0};
            int count = 0;
            for (int j = 0; j < grid; ++j)
                for (int i = 0; i < grid; ++i) {
                    bool on = false;
                    const Rgb c = sample(x + (i + 0.5) / grid, y + (j + 0.5) / grid, on);
                    if (!on) continue;
                    sum = sum + c;
                    ++count;
                }
            if (count == 0) sum = sample(x + 0.5, y + 0.5, centre_on), count = 1;
            tube.at(x, y) = opaque_pixel(sum * (1.0 / count));
        }
    }
    return tube;
}

// ---- Font ----------------------------------------------------------------------
// 8 x 8 cells for the codes 32 to 126, eight cells a band below, one row of
// text per cell row; '#' is ink. Capitals and digits stand on row 6 and keep
// column 7 and row 7 free, so neighbours never touch; descenders use row 7.

constexpr int FIRST_GLYPH = 32;
constexpr int GLYPH_COUNT = 95;
constexpr int CELLS_PER_BAND = 8;

constexpr const char* GLYPH_ART =
    // ' '  '!'  '"'  '#'  '$'  '%'  '&'  "'"
    "........ ..##.... .##.##.. .##.##.. ..##.... ##....#. ..###... ..##....\n"
    "........ ..##.... .##.##.. #######. .######. ##...##. .##.##.. ..##....\n"
    "........ ..##.... .#..#... .##.##.. ##...... ....##.. ..###... .##.....\n"
    "........ ..##.... ........ .##.##.. .#####.. ...##... .###.##. ........\n"
    "........ ..##.... ........ #######. .....##. ..##.... ##.###.. ........\n"
    "........ ........ ........ .##.##.. ######.. .##..##. ##..##.. ........\n"
    "........ ..##.... ........ ........ ..##.... ##...##. .###.##. ........\n"
    "........ ........ ........ ........ ........ ........ ........ ........\n"
    // '('  ')'  '*'  '+'  ','  '-'  '.'  '/'
    "...##... .##..... ........ ........ ........ ........ ........ ......#.\n"
    "..##.... ..##.... .##.##.. ..##.... ........ ........ ........ .....##.\n"
    ".##..... ...##... ..###... ..##.... ........ ........ ........ ....##..\n"
    ".##..... ...##... #######. ######.. ........ ######.. ........ ...##...\n"
    ".##..... ...##... ..###... ######.. ........ ######.. ........ ..##....\n"
    "..##.... ..##.... .##.##.. ..##.... ..##.... ........ ..##.... .##.....\n"
    "...##... .##..... ........ ..##.... ..##.... ........ ..##.... ##......\n"
    "........ ........ ........ ........ .##..... ........ ........ ........\n"
    // '0'  '1'  '2'  '3'  '4'  '5'  '6'  '7'
    ".#####.. ..##.... .#####.. .#####.. ...###.. #######. ..####.. #######.\n"
    "##...##. .###.... ##...##. ##...##. ..####.. ##...... .##..... .....##.\n"
    "##..###. ..##.... .....##. .....##. .##.##.. ######.. ##...... ....##..\n"
    "##.#.##. ..##.... ...###.. ..####.. ##..##.. .....##. ######.. ...##...\n"
    "###..##. ..##.... .###.... .....##. #######. .....##. ##...##. ..##....\n"
    "##...##. ..##.... ##...... ##...##. ....##.. ##...##. ##...##. ..##....\n"
    ".#####.. ######.. #######. .#####.. ....##.. .#####.. .#####.. ..##....\n"
    "........ ........ ........ ........ ........ ........ ........ ........\n"
    // '8'  '9'  ':'  ';'  '<'  '='  '>'  '?'
    ".#####.. .#####.. ........ ........ ....##.. ........ .##..... .#####..\n"
    "##...##. ##...##. ..##.... ..##.... ...##... ######.. ..##.... ##...##.\n"
    "##...##. ##...##. ..##.... ..##.... ..##.... ######.. ...##... .....##.\n"
    ".#####.. .######. ........ ........ .##..... ........ ....##.. ...###..\n"
    "##...##. .....##. ........ ........ ..##.... ######.. ...##... ..##....\n"
    "##...##. ....##.. ..##.... ..##.... ...##... ######.. ..##.... ........\n"
    ".#####.. .####... ..##.... ..##.... ....##.. ........ .##..... ..##....\n"
    "........ ........ ........ .##..... ........ ........ ........ ........\n"
    // '@'  'A'  'B'  'C'  'D'  'E'  'F'  'G'
    ".#####.. ..###... ######.. .#####.. #####... #######. #######. .#####..\n"
    "##...##. .##.##.. ##...##. ##...##. ##..##.. ##...... ##...... ##...##.\n"
    "##.####. ##...##. ##...##. ##...... ##...##. ##...... ##...... ##......\n"
    "##.####. ##...##. ######.. ##...... ##...##. #####... #####... ##.####.\n"
    "##.###.. #######. ##...##. ##...... ##...##. ##...... ##...... ##...##.\n"
    "##...... ##...##. ##...##. ##...##. ##..##.. ##...... ##...... ##...##.\n"
    ".#####.. ##...##. ######.. .#####.. #####... #######. ##...... .######.\n"
    "........ ........ ........ ........ ........ ........ ........ ........\n"
    // 'H'  'I'  'J'  'K'  'L'  'M'  'N'  'O'
    "##...##. .#####.. ...####. ##...##. ##...... ##...##. ##...##. .#####..\n"
    "##...##. ..###... .....##. ##..##.. ##...... ###.###. ###..##. ##...##.\n"
    "##...##. ..###... .....##. ##.##... ##...... #######. ####.##. ##...##.\n"
    "#######. ..###... .....##. ####.... ##...... ##.#.##. ##.####. ##...##.\n"
    "##...##. ..###... ##...##. ##.##... ##...... ##...##. ##..###. ##...##.\n"
    "##...##. ..###... ##...##. ##..##.. ##...... ##...##. ##...##. ##...##.\n"
    "##...##. .#####.. .#####.. ##...##. #######. ##...##. ##...##. .#####..\n"
    "........ ........ ........ ........ ........ ........ ........ ........\n"
    // 'P'  'Q'  'R'  'S'  'T'  'U'  'V'  'W'
    "######.. .#####.. ######.. .#####.. #######. ##...##. ##...##. ##...##.\n"
    "##...##. ##...##. ##...##. ##...##. ..###... ##...##. ##...##. ##...##.\n"
    "##...##. ##...##. ##...##. ##...... ..###... ##...##. ##...##. ##...##.\n"
    "######.. ##...##. ######.. .#####.. ..###... ##...##. ##...##. ##.#.##.\n"
    "##...... ##.#.##. ##.##... .....##. ..###... ##...##. .##.##.. #######.\n"
    "##...... ##..##.. ##..##.. ##...##. ..###... ##...##. ..###... ###.###.\n"
    "##...... .###.##. ##...##. .#####.. ..###... .#####.. ...#.... ##...##.\n"
    "........ ........ ........ ........ ........ ........ ........ ........\n"
    // 'X'  'Y'  'Z'  '['  '\\'  ']'  '^'  '_'
    "##...##. ##...##. #######. .####... #....... .####... ..###... ........\n"
    "##...##. ##...##. .....##. .##..... ##...... ...##... .##.##.. ........\n"
    ".##.##.. .##.##.. ....##.. .##..... .##..... ...##... ##...##. ........\n"
    "..###... ..###... ...##... .##..... ..##.... ...##... ........ ........\n"
    ".##.##.. ..###... ..##.... .##..... ...##... ...##... ........ ........\n"
    "##...##. ..###... .##..... .##..... ....##.. ...##... ........ ........\n"
    "##...##. ..###... #######. .####... .....##. .####... ........ ........\n"
    "........ ........ ........ ........ ........ ........ ........ #######.\n"
    // '`'  'a'  'b'  'c'  'd'  'e'  'f'  'g'
    ".##..... ........ ##...... ........ .....##. ........ ..####.. ........\n"
    "..##.... ........ ##...... ........ .....##. ........ .##..... ........\n"
    "...#.... .#####.. ######.. .#####.. .######. .#####.. #####... .######.\n"
    "........ .....##. ##...##. ##...##. ##...##. ##...##. .##..... ##...##.\n"
    "........ .######. ##...##. ##...... ##...##. #######. .##..... ##...##.\n"
    "........ ##...##. ##...##. ##...##. ##...##. ##...... .##..... .######.\n"
    "........ .######. ######.. .#####.. .######. .#####.. .##..... .....##.\n"
    "........ ........ ........ ........ ........ ........ ........ .#####..\n"
    // 'h'  'i'  'j'  'k'  'l'  'm'  'n'  'o'
    "##...... ..##.... .....##. ##...... .###.... ........ ........ ........\n"
    "##...... ........ ........ ##...... ..##.... ........ ........ ........\n"
    "######.. .###.... ....###. ##..##.. ..##.... ###.##.. ######.. .#####..\n"
    "##...##. ..##.... .....##. ##.##... ..##.... #######. ##...##. ##...##.\n"
    "##...##. ..##.... .....##. ####.... ..##.... ##.#.##. ##...##. ##...##.\n"
    "##...##. ..##.... .....##. ##.##... ..##.... ##.#.##. ##...##. ##...##.\n"
    "##...##. .####... ##...##. ##..##.. .####... ##...##. ##...##. .#####..\n"
    "........ ........ .#####.. ........ ........ ........ ........ ........\n"
    // 'p'  'q'  'r'  's'  't'  'u'  'v'  'w'
    "........ ........ ........ ........ .##..... ........ ........ ........\n"
    "........ ........ ........ ........ .##..... ........ ........ ........\n"
    "######.. .######. ##.###.. .######. ######.. ##...##. ##...##. ##...##.\n"
    "##...##. ##...##. ###..##. ##...... .##..... ##...##. ##...##. ##.#.##.\n"
    "##...##. ##...##. ##...... .#####.. .##..... ##...##. ##...##. ##.#.##.\n"
    "######.. .######. ##...... .....##. .##..##. ##...##. .##.##.. #######.\n"
    "##...... .....##. ##...... ######.. ..####.. .######. ..###... .##.##..\n"
    "##...... .....##. ........ ........ ........ ........ ........ ........\n"
    // 'x'  'y'  'z'  '{'  '|'  '}'  '~'
    "........ ........ ........ ...###.. ..##.... ###..... ........\n"
    "........ ........ ........ ..##.... ..##.... ..##.... ........\n"
    "##...##. ##...##. #######. ..##.... ..##.... ..##.... .###.##.\n"
    ".##.##.. ##...##. ....##.. ###..... ..##.... ...###.. ##.###..\n"
    "..###... ##...##. ..###... ..##.... ..##.... ..##.... ........\n"
    ".##.##.. .######. .##..... ..##.... ..##.... ..##.... ........\n"
    "##...##. .....##. #######. ...###.. ..##.... ###..... ........\n"
    "........ .#####.. ........ ........ ........ ........ ........\n";

// The sheet: 16 cells a band, cell of code c at (8 (c mod 16), 8 (c div 16)),
// codes 0 to 127; the codes 0 to 31 and 127 stay empty.
bool draw_font(Picture& sheet)
{
    std::vector<std::string_view> lines;
    const std::string_view art = GLYPH_ART;
    for (std::size_t start = 0; start < art.size();) {
        std::size_t end = art.find('\n', start);
        if (end == std::string_view::npos) end = art.size();
        lines.push_back(art.substr(start, end - start));
        start = end + 1;
    }
    const int bands = (GLYPH_COUNT + CELLS_PER_BAND - 1) / CELLS_PER_BAND;
    if (int(lines.size()) != bands * 8) {
        std::fprintf(stderr, "gfxgen: glyph art has %d lines\n", int(lines.size()));
        return false;
    }
    for (int g = 0; g < GLYPH_COUNT; ++g) {
        const int band = g / CELLS_PER_BAND, cell = g % CELLS_PER_BAND, code = FIRST_GLYPH + g;
        for (int row = 0; row < 8; ++row) {
            const std::string_view line = lines[std::size_t(band * 8 + row)];
            const std::size_t at = std::size_t(cell) * 9;
            if (line.size() < at + 8) {
                std::fprintf(stderr, "gfxgen: glyph %d row %d is short\n", code, row);
                return false;
            }
            for (int col = 0; col < 8; ++col) {
                const char ch = line[at + std::size_t(col)];
                if (ch != '#' && ch != '.') {
                    std::fprintf(stderr, "gfxgen: glyph %d has '%c'\n", code, ch);
                    return false;
                }
                if (ch == '#') sheet.at((code % 16) * 8 + col, (code / 16) * 8 + row) = 0xFFFFFF;
            }
        }
    }
    return true;
}

}  // namespace

bool assets_write_pictures(const char* folder)
{
    try {
        const std::string dir = std::string(folder) + "/";
        bool ok = true;
        for (std::size_t i = 0; i < BALL_COLOURS.size(); ++i)
            ok = write_ppm(dir + asset_file_name(BALL_FILES[i]), draw_ball(BALL_COLOURS[i])) && ok;
        Picture sheet(128, 64);
        ok = draw_font(sheet) && write_pbm(dir + asset_file_name(FONT_FILE), sheet) && ok;
        ok = write_pbm(dir + asset_file_name(LOGO_FILE), draw_logo()) && ok;
        ok = write_ppm(dir + asset_file_name(CYLINDER_FILE), draw_tube()) && ok;
        return ok;
    } catch (...) {
        return false;
    }
}

bool assets_write_icons(const char* folder)
{
    try {
        const std::string dir = std::string(folder) + "/";
        bool ok = true;
        for (const AssetIcon& icon : ICON_FILES)
            ok = write_png(dir + asset_file_name(icon.path), draw_icon(icon.size)) && ok;
        return ok;
    } catch (...) {
        return false;
    }
}
