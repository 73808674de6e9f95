/*
 * Tests for a Sample's text form and its raw byte form. The text form is "SMP{", the count and
 * each value on its own line, then "}". The raw form is a stream of fixed-width values in either
 * byte order. Helpers build samples by insertion and turn sample_to_text's heap string into a
 * std::string, freeing it. Bytes are placed in a tmpfile so sample_read_raw and sample_write_raw
 * run against a real FILE. The cases check exact writer output, round trips, lenient parsing,
 * bounded reads of cut-off text, and the clipping and 256-fold scaling between int32 values and 8-
 * or 16-bit raw data.
 */
#include "sound/sample_text.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using V = std::vector<int32_t>;
using Bytes = std::string;

Sample* make(const V& values)
{
    Sample* s = sample_new();
    for (int32_t v : values) sample_insert(s, v, s->count);
    return s;
}

V values_of(const Sample* s)
{
    V out;
    for (int32_t i = 0; i < s->count; ++i) out.push_back(s->values[i]);
    return out;
}

std::string text_of(const V& values)
{
    Sample* s = make(values);
    char* t = sample_to_text(s);
    // A null result becomes a visible marker so a failed comparison shows it.
    std::string out = t ? t : "(null)";
    std::free(t);
    sample_destroy(&s);
    return out;
}

// Reads text; nullopt-like marker for a null result.
struct Read {
    bool null;
    V values;
};
Read from(const char* text)
{
    Sample* s = sample_from_text(text);
    // null tells a failed parse apart from a successful parse with no values.
    if (!s) return {true, {}};
    Read r{false, values_of(s)};
    sample_destroy(&s);
    return r;
}

// A memory-backed stream holding bytes.
FILE* stream_of(const Bytes& bytes)
{
    // Rewinding after the write lets the reader start at the first byte.
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}
Bytes contents(FILE* f)
{
    // Rewinds first, since write_raw leaves the position at the end of what it wrote.
    std::rewind(f);
    Bytes out;
    for (int c; (c = std::getc(f)) != EOF;) out += static_cast<char>(c);
    return out;
}

TEST(SampleText, writes_the_exact_form)
{
    struct Case {
        V values;
        const char* expected;
    };
    // An empty sample writes no count line at all, just "SMP{}" and a newline.
    const Case cases[] = {
        {{}, "SMP{}\n"},
        {{5, -12, 0}, "SMP{3\n5\n-12\n0\n}\n"},
        {{INT32_MIN, INT32_MAX}, "SMP{2\n-2147483648\n2147483647\n}\n"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, "SMP{11\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n9\n}\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(c.values), c.expected);
    EXPECT_EQ(sample_to_text(nullptr), nullptr);
}

TEST(SampleText, round_trips)
{
    const V cases[] = {{}, {5, -12, 0}, {INT32_MIN, -1, 0, 1, INT32_MAX}, V(1000, -7)};
    for (const V& values : cases) {
        const std::string text = text_of(values);
        const Read r = from(text.c_str());
        ASSERT_FALSE(r.null);
        EXPECT_EQ(r.values, values);
    }
}

TEST(SampleText, reads_loose_texts)
{
    struct Case {
        const char* text;
        bool null;
        V expected;
    };
    // Text before "SMP" is skipped, and spaces and commas separate numbers. A result needs "SMP"
    // then "{", but cut-off counts or values still yield a sample, holding at most count values.
    const Case cases[] = {
        {"xx SMP { 2 , 7 , -8 }", false, {7, -8}},
        {"SMP{}\n", false, {}},
        {"SMP{-2\n4\n5\n}", false, {4, 5}},       // the count's minus sign is skipped
        {"SMP{3\n1\n- 2\n}", false, {1, 0, 2}},   // a lone minus gives 0
        {"SMP{2\n1\n2\n3\n4\n}", false, {1, 2}},  // values after the count are ignored
        {"SMP{4294967297\n9\n}", false, {9}},     // the count wraps to 1
        {"SMP{2\n4294967295\n", false, {-1}},     // fewer values than the count
        {"SMP{5", false, {}},
        {"SMP{", false, {}},
        {"SMP{2147483647\n1\n", false, {1}},  // a huge count reserves no more than the text holds
        {"SM{1\n1\n}", true, {}},
        {"SMP 1 2", true, {}},  // no "{"
        {"", true, {}},
    };
    for (const Case& c : cases) {
        const Read r = from(c.text);
        EXPECT_EQ(r.null, c.null) << c.text;
        EXPECT_EQ(r.values, c.expected) << c.text;
    }
    EXPECT_EQ(sample_from_text(nullptr), nullptr);
}

TEST(SampleText, reading_never_passes_the_terminating_zero)
{
    // Every prefix of a valid text, each in an exactly sized heap block so
    // that a sanitizer build catches any read beyond it.
    const std::string full = "SMP{3\n-5\n12\n0\n}\n";
    // Includes cuts mid-number and before the brace. sample_destroy accepts the null result these
    // give.
    for (size_t n = 0; n <= full.size(); ++n) {
        char* text = static_cast<char*>(std::malloc(n + 1));
        full.copy(text, n);
        text[n] = '\0';
        Sample* s = sample_from_text(text);
        if (s) {
            EXPECT_LE(s->count, 3);
        }
        sample_destroy(&s);
        std::free(text);
    }
}

TEST(SampleRaw, reads_8_and_16_bit_forms)
{
    struct Case {
        Bytes bytes;
        int32_t bits;
        char order, sign;
        V expected;
    };
    // Little-endian 34 12 is 0x1234 = 4660. Unsigned 16-bit values have 32768 subtracted, so
    // 0x8000 gives 0 and 0 gives -32768. 8-bit bytes are scaled by 256: signed 0xFF is -256 and
    // 0x7F is 32512, while unsigned 0x80 gives 0.
    const Case cases[] = {
        {Bytes("\x34\x12\xFF\xFF", 4), 16, 'l', 's', {4660, -1}},
        {Bytes("\x12\x34", 2), 16, 'b', 's', {4660}},
        {Bytes("\x00\x80\x00\x00", 4), 16, 'l', 'u', {0, -32768}},
        {Bytes("\x80\x00", 2), 16, 'b', 'u', {0}},
        {Bytes("\xFF\x80\x7F", 3), 8, 'l', 's', {-256, -32768, 32512}},
        {Bytes("\x80\x00\xFF", 3), 8, 'b', 'u', {0, -32768, 32512}},
        {Bytes("\x01\x02\x03\x04\x05", 5),
         16,
         'l',
         's',
         {0x0201, 0x0403}},  // last odd byte dropped
        {Bytes(), 16, 'l', 's', {}},
    };
    for (const Case& c : cases) {
        FILE* f = stream_of(c.bytes);
        Sample* s = sample_read_raw(f, c.bits, c.order, c.sign);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(values_of(s), c.expected) << c.bits << c.order << c.sign;
        // Reading starts with 1024 slots even for empty or tiny input.
        EXPECT_EQ(s->capacity, 1024);
        sample_destroy(&s);
        std::fclose(f);
    }
}

TEST(SampleRaw, read_grows_by_doubling_and_rejects_bad_arguments)
{
    FILE* f = stream_of(Bytes(3000, '\x01'));
    Sample* s = sample_read_raw(f, 8, 'l', 's');
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, 3000);
    // 3000 values outgrow 1024 and then 2048, ending at 4096. Each 0x01 byte reads as 256.
    EXPECT_EQ(s->capacity, 4096);
    EXPECT_EQ(s->values[2999], 256);
    sample_destroy(&s);

    std::rewind(f);
    EXPECT_EQ(sample_read_raw(nullptr, 16, 'l', 's'), nullptr);
    EXPECT_EQ(sample_read_raw(f, 24, 'l', 's'), nullptr);
    EXPECT_EQ(sample_read_raw(f, 16, 'm', 's'), nullptr);
    EXPECT_EQ(sample_read_raw(f, 16, 'l', 'x'), nullptr);
    std::fclose(f);
}

TEST(SampleRaw, writes_clipped_values_in_either_order)
{
    struct Case {
        V values;
        int32_t bits;
        char order;
        Bytes expected;
    };
    // Values are clipped to the width's range before writing: at 16 bits 40000 becomes 7FFF, at 8
    // bits -200 becomes 80, and at 24 bits 9000000 becomes 7FFFFF. At 32 bits, INT32_MIN is
    // written as 0x80000001.
    const Case cases[] = {
        {{40000, -40000, -2}, 16, 'l', Bytes("\xFF\x7F\x00\x80\xFE\xFF", 6)},
        {{40000}, 8, 'l', Bytes("\x7F", 1)},
        {{-200, -1}, 8, 'b', Bytes("\x80\xFF", 2)},
        {{INT32_MIN, 1}, 32, 'b', Bytes("\x80\x00\x00\x01\x00\x00\x00\x01", 8)},
        {{INT32_MIN}, 32, 'l', Bytes("\x01\x00\x00\x80", 4)},
        {{9000000, -1}, 24, 'b', Bytes("\x7F\xFF\xFF\xFF\xFF\xFF", 6)},
        {{0x1234}, 12, 'b', Bytes("\x12\x34", 2)},  // any other width: 16 bits
        {{0x1234}, 16, 'x', Bytes("\x34\x12", 2)},  // any other order: little-endian
    };
    for (const Case& c : cases) {
        Sample* s = make(c.values);
        FILE* f = std::tmpfile();
        sample_write_raw(s, f, c.bits, c.order);
        EXPECT_EQ(contents(f), c.expected) << c.bits << c.order;
        std::fclose(f);
        sample_destroy(&s);
    }
    sample_write_raw(nullptr, stdout, 16, 'l');
}

TEST(SampleRaw, eight_bit_round_trip_scales_by_256)
{
    Sample* s = make({-3, 0, 5});
    FILE* f = std::tmpfile();
    sample_write_raw(s, f, 8, 'l');
    std::rewind(f);
    Sample* back = sample_read_raw(f, 8, 'l', 's');
    // Writing stores -3 as one unscaled byte, but 8-bit reading multiplies by 256, so it comes
    // back as -768.
    EXPECT_EQ(values_of(back), (V{-768, 0, 1280}));
    std::fclose(f);
    sample_destroy(&s);
    sample_destroy(&back);
}

}  // namespace
