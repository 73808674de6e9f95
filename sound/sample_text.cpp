/*
 * Converts a Sample to and from its text form, and reads or writes its raw form on a stdio file.
 * The text writer first measures the exact length with digit_count and magnitude_of. It then fills
 * one calloc'd buffer through put_line, so both passes must agree on every line's size. The text
 * reader scans with read_digits and grows the Sample through sample_reserve and sample_insert,
 * treating an unchanged count or capacity as a failed allocation. The raw reader and writer work a
 * byte at a time with getc and putc, the writer through write_bytes.
 */
#include "sound/sample_text.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Decimal digits of a magnitude (1 for 0).
int digit_count(uint32_t magnitude)
{
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

uint32_t magnitude_of(int32_t value)
{
    // Negating in unsigned arithmetic gives the magnitude even for INT32_MIN: -2147483648 becomes
    // 2147483648 without signed overflow.
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// Writes value in decimal followed by '\n'; returns the end.
char* put_line(char* p, int32_t value)
{
    if (value < 0) *p++ = '-';
    uint32_t m = magnitude_of(value);
    const int digits = digit_count(m);
    // Digits are stored from the last position backwards, so their count must be known first: 407
    // has 3 digits, stored as '7' at p[2], '0' at p[1], '4' at p[0].
    for (int i = digits - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + m % 10);
        m /= 10;
    }
    p += digits;
    *p++ = '\n';
    return p;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a digit run at p with 32-bit wrap-around; p ends after it.
uint32_t read_digits(const char*& p)
{
    uint32_t value = 0;
    while (is_digit(*p)) value = value * 10 + static_cast<uint32_t>(*p++ - '0');
    return value;
}

void write_bytes(FILE* f, uint32_t u, int bytes, bool big_endian)
{
    for (int i = 0; i < bytes; ++i) {
        // Big-endian takes the highest byte first: for 3 bytes the shifts are 16, 8, 0;
        // little-endian uses 0, 8, 16.
        const int shift = big_endian ? 8 * (bytes - 1 - i) : 8 * i;
        std::putc(static_cast<int>((u >> shift) & 0xFF), f);
    }
}

}  // namespace

char* sample_to_text(const Sample* sample)
{
    if (!sample) return nullptr;
    if (sample->count <= 0 || !sample->values) {
        char* text = static_cast<char*>(std::malloc(7));
        if (text) std::memcpy(text, "SMP{}\n", 7);
        return text;
    }
    // The 8 covers "SMP{", the count line's '\n', "}\n" and the terminating zero; count is
    // positive here, so it has no minus sign. Values 5, -12, 0 give 8 + 1 + 2 + 4 + 2 = 17 bytes,
    // the 16 characters of "SMP{3\n5\n-12\n0\n}\n" plus the zero.
    size_t length = 8 + static_cast<size_t>(digit_count(static_cast<uint32_t>(sample->count)));
    for (int32_t i = 0; i < sample->count; ++i) {
        const int32_t v = sample->values[i];
        length += static_cast<size_t>(digit_count(magnitude_of(v))) + (v < 0 ? 1 : 0) + 1;
    }
    char* text = static_cast<char*>(std::calloc(length, 1));
    if (!text) return nullptr;
    std::memcpy(text, "SMP{", 4);
    char* p = put_line(text + 4, sample->count);
    for (int32_t i = 0; i < sample->count; ++i) p = put_line(p, sample->values[i]);
    *p++ = '}';
    *p++ = '\n';
    *p = '\0';
    return text;
}

Sample* sample_from_text(const char* text)
{
    if (!text) return nullptr;
    const char* p = std::strstr(text, "SMP");
    if (!p) return nullptr;
    p = std::strchr(p + 3, '{');
    if (!p) return nullptr;
    ++p;
    while (*p && !is_digit(*p)) ++p;
    // A digit run above INT32_MAX wraps to a negative count, which the check below turns into an
    // empty Sample.
    const auto count = static_cast<int32_t>(read_digits(p));
    Sample* s = sample_new();
    // A new Sample without value storage counts as running out of memory.
    if (!s || !s->values) {
        sample_destroy(&s);
        return nullptr;
    }
    if (count <= 0) return s;
    // Every value takes at least one character, so the rest of the text
    // bounds how many can be present: a large stated count reserves no more.
    const size_t rest = std::strlen(p);
    sample_reserve(s, static_cast<int32_t>(
                          std::min<size_t>(static_cast<size_t>(count), std::max<size_t>(rest, 1))));
    for (int32_t i = 0; i < count; ++i) {
        while (*p && *p != '-' && !is_digit(*p)) ++p;
        if (!*p) break;
        bool negative = false;
        if (*p == '-') {
            negative = true;
            ++p;
        }
        const uint32_t magnitude = read_digits(p);
        const auto value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
        const int32_t before = s->count;
        sample_insert(s, value, before);
        // An unchanged count means the insert could not grow the storage, so reading stops with
        // the values read so far.
        if (s->count == before) break;
    }
    return s;
}

Sample* sample_read_raw(FILE* file, int32_t bits, char order, char sign)
{
    if (!file || (bits != 8 && bits != 16) || (order != 'b' && order != 'l') ||
        (sign != 's' && sign != 'u'))
        return nullptr;
    Sample* s = sample_new();
    if (!s) return nullptr;
    sample_reserve(s, 1024);
    // Any capacity other than 1024 after the reserve is taken as a failed allocation.
    if (s->capacity != 1024) {
        sample_destroy(&s);
        return nullptr;
    }
    for (;;) {
        int32_t value;
        const int c0 = std::getc(file);
        if (c0 == EOF) break;
        if (bits == 8) {
            // Both signs span -32768 .. 32512 in steps of 256: signed byte 0x80 gives -128 * 256 =
            // -32768, while unsigned byte 0 gives -32768 and 255 gives 32512.
            value = sign == 's' ? static_cast<int8_t>(c0) * 256 : c0 * 256 - 32768;
        } else {
            const int c1 = std::getc(file);
            if (c1 == EOF) break;
            const int word = order == 'l' ? c0 | (c1 << 8) : (c0 << 8) | c1;
            value = sign == 's' ? static_cast<int16_t>(word) : word - 32768;
        }
        if (s->count == s->capacity) {
            // Stops before doubling the capacity would overflow int32_t.
            if (s->capacity > INT32_MAX / 2) break;
            const int32_t before = s->capacity;
            sample_reserve(s, 2 * before);
            if (s->capacity == before) break;
        }
        s->values[s->count++] = value;
    }
    return s;
}

void sample_write_raw(const Sample* sample, FILE* file, int32_t bits, char order)
{
    if (!sample || !file) return;
    const bool big = order == 'b';
    for (int32_t i = 0; i < sample->count; ++i) {
        const int32_t v = sample->values[i];
        switch (bits) {
            case 8:
                // After clamping, the cast to uint32_t keeps the two's complement bits, and
                // write_bytes emits only the low bytes: -1 at 24 bits gives FF FF FF.
                write_bytes(file, static_cast<uint32_t>(std::clamp(v, -128, 127)), 1, big);
                break;
            case 24:
                write_bytes(file, static_cast<uint32_t>(std::clamp(v, -8388608, 8388607)), 3, big);
                break;
            case 32:
                write_bytes(file, static_cast<uint32_t>(v == INT32_MIN ? -INT32_MAX : v), 4, big);
                break;
            default:
                write_bytes(file, static_cast<uint32_t>(std::clamp(v, -32768, 32767)), 2, big);
                break;
        }
    }
}
