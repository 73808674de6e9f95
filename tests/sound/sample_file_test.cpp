/*
 * Tests the SampleFile record's readers, loaders and writers, and the text helpers they use. The
 * fixture writes files into a temporary directory unique to each test and points the record's
 * path, or an open stream, at them. It plants a one-value sentinel sample, so a failing reader can
 * be shown to leave the old sample in place, while a succeeding one replaces it. The WAV reader
 * takes only the canonical 44-byte header, the SAM reader a token header, and the headerless
 * reader a width set beforehand. Load picks a reader by file ending and falls back in a fixed
 * order. Save picks a writer by ending. Every reader and writer is expected to close its stream
 * and null the record's file.
 */
#include "sound/sample_file.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using V = std::vector<int32_t>;
using Bytes = std::string;

// A null sample gives an empty vector, so a missing sample compares equal to {}.
V values_of(const Sample* s)
{
    V out;
    if (s)
        for (int32_t i = 0; i < s->count; ++i) out.push_back(s->values[i]);
    return out;
}

// Little-endian, so put16(b, -100) appends 0x9C, 0xFF, because the masks keep the two's-complement
// bits.
void put16(Bytes& b, int v)
{
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first. The masks turn negative numbers and values such as 0xFFFFFFFF into their 32-bit
// pattern, which the size tests use.
void put32(Bytes& b, int64_t v)
{
    put16(b, static_cast<int>(v & 0xFFFF));
    put16(b, static_cast<int>((v >> 16) & 0xFFFF));
}

// A canonical 44-byte WAV header followed by data.
struct Wav {
    // The four chunk tags are separate fields, so tests can change letter case or swap a tag.
    std::string riff = "RIFF", wave = "WAVE", fmt = "fmt ", data = "data";
    int format = 1, channels = 1, bits = 16;
    // A marker no test uses as a real size; header() replaces it with the payload length.
    static constexpr int64_t PAYLOAD_LENGTH = INT64_MIN;
    int64_t size = PAYLOAD_LENGTH;  // the size field; by default the data's length
    Bytes bytes() const { return header() + payload; }
    Bytes header() const
    {
        Bytes b = riff;
        // 36 plus the payload is the file length minus the 8 bytes of "RIFF" and this field.
        put32(b, 36 + static_cast<int64_t>(payload.size()));
        b += wave + fmt;
        put32(b, 16);
        put16(b, format);
        put16(b, channels);
        put32(b, 44100);
        // Byte rate and block align follow from the fields, e.g. 88200 and 2 for 16-bit mono.
        put32(b, 44100 * channels * bits / 8);
        put16(b, channels * bits / 8);
        put16(b, bits);
        b += data;
        put32(b, size == PAYLOAD_LENGTH ? static_cast<int64_t>(payload.size()) : size);
        return b;
    }
    Bytes payload;
};

class SampleFileTest : public testing::Test {
protected:
    fs::path dir;
    SampleFile* sf = nullptr;
    Sample* sentinel = nullptr;  // what a failed reader must leave in place

    void SetUp() override
    {
        // The process id and test name keep concurrent runs and separate tests from sharing files.
        dir = fs::temp_directory_path() /
              ("qiro_sample_file_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        sf = sample_file_new();
    }
    void TearDown() override
    {
        sample_file_destroy(&sf);
        fs::remove_all(dir);
    }
    std::string write(const std::string& name, const Bytes& content)
    {
        const fs::path p = dir / name;
        // Binary mode, and std::string's operator<< writes all size() bytes, embedded zeros
        // included.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    Bytes read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // The default-constructed iterator is end-of-stream, so the whole file is read.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Points sf at a fresh file holding content, with a sentinel sample.
    void prepare(const std::string& name, const Bytes& content)
    {
        // The path comes from strdup, so it is freed with std::free before replacing.
        std::free(sf->path);
        sf->path = strdup(write(name, content).c_str());
        sample_destroy(&sf->sample);
        sf->sample = sample_new();
        // The sentinel holds the single value 4242. Failure tests compare the pointer itself, not
        // the values.
        sample_insert(sf->sample, 4242, 0);
        sentinel = sf->sample;
    }
    void set_values(const V& values)
    {
        sample_destroy(&sf->sample);
        sf->sample = sample_new();
        // Inserting at the current count appends, so the order of values is kept.
        for (int32_t v : values) sample_insert(sf->sample, v, sf->sample->count);
    }
    void set_path(const std::string& name)
    {
        std::free(sf->path);
        sf->path = strdup((dir / name).string().c_str());
    }
};

// ---- Text functions ---------------------------------------------------------

TEST(SampleFileText, length_matches_and_endings)
{
    // Null gives -1, which tells it apart from the empty string's 0.
    EXPECT_EQ(text_length(nullptr), -1);
    EXPECT_EQ(text_length(""), 0);
    EXPECT_EQ(text_length("abc"), 3);

    struct Case {
        const char* text;
        const char* name;
        int32_t position;
        bool expected;
    };
    // The name is compared case-insensitively against text from the given position. "WAV" matches
    // "snd/a.wav" at 6 but not at 5, a negative position fails, and an empty name matches at the
    // end. '[' and '{' differ by the same bit as letters of two cases do, yet do not match, so
    // only letters fold.
    const Case cases[] = {
        {"snd/a.wav", "WAV", 6, true}, {"snd/a.wav", "wav", 5, false}, {"abc", "bc", 1, true},
        {"abc", "bcd", 1, false},      {"abc", "a", -1, false},        {"abc", "", 3, true},
        {"a1-", "A1-", 0, true},       {"a[", "A{", 0, false},         {nullptr, "a", 0, false},
        {"a", nullptr, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches_at(c.text, c.name, c.position), c.expected)
            << (c.text ? c.text : "null") << " / " << (c.name ? c.name : "null") << " @ "
            << c.position;

    // The test is case-insensitive and needs no dot, so "xwav" ends with "wav". Text shorter than
    // the name fails.
    EXPECT_TRUE(ends_with("snd/sample-0.WAV", "wav"));
    EXPECT_TRUE(ends_with("xwav", "wav"));
    EXPECT_FALSE(ends_with("av", "wav"));
    EXPECT_FALSE(ends_with(nullptr, "wav"));
}

TEST(SampleFileText, sign_extend_and_bits_needed)
{
    struct Case {
        int32_t value, bits, expected;
    };
    // A value whose top bit (at the given width) is clear comes back unchanged, high bits
    // included, as 0x17F at 8 shows. Widths of 0 and 32 or more return the value as it is. 0x80 at
    // 8 becomes -128.
    const Case cases[] = {
        {0x17F, 8, 0x17F},
        {0x80, 8, -128},
        {5, 0, 5},
        {0x8000, 16, -32768},
        {0x7FFF, 16, 32767},
        {1, 1, -1},
        {0x40000000, 31, static_cast<int32_t>(0xC0000000)},
        {-5, 32, -5},
        {0x80, 40, 0x80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sign_extend(c.value, c.bits), c.expected) << c.value << "/" << c.bits;

    struct Need {
        int32_t value, bits;
        const char* printed;
    };
    // Each call prints the value and the result on "BITS: " lines. The results equal one sign bit
    // plus the bits of the magnitude: 127 gives 7+1, while 128 and -128 give 8+1 and INT32_MIN
    // gives 32+1.
    const Need needs[] = {{0, 1, "BITS: 0\nBITS: 1\n"},
                          {127, 8, "BITS: 127\nBITS: 8\n"},
                          {128, 9, "BITS: 128\nBITS: 9\n"},
                          {-128, 9, "BITS: -128\nBITS: 9\n"},
                          {INT32_MIN, 33, "BITS: -2147483648\nBITS: 33\n"}};
    for (const Need& n : needs) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(bits_needed(n.value), n.bits);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), n.printed);
    }
}

// ---- WAV ----------------------------------------------------------------------

TEST_F(SampleFileTest, wav_8_bit_values_stay_unsigned)
{
    Wav w;
    w.bits = 8;
    // 8-bit data read as unsigned bytes, so 0x80 stays 128. The sign is recorded as 'u'.
    w.payload = Bytes("\x80\x00\xFF", 3);
    prepare("a.wav", w.bytes());
    ASSERT_TRUE(sample_file_read_wav(sf));
    EXPECT_EQ(values_of(sf->sample), (V{128, 0, 255}));
    EXPECT_EQ(sf->bits, 8);
    EXPECT_EQ(sf->sign, 'u');
    EXPECT_EQ(sf->channels, 1);
    EXPECT_EQ(sf->byte_order, 'l');
    EXPECT_EQ(sf->file, nullptr);
}

TEST_F(SampleFileTest, wav_16_bit_values_are_signed_little_endian)
{
    Wav w;
    // Little-endian pairs: 00 80 is -32768, FF 7F is 32767, 34 12 is 0x1234 = 4660 and FF FF is
    // -1.
    w.payload = Bytes("\x00\x80\xFF\x7F\x34\x12\xFF\xFF", 8);
    prepare("a.wav", w.bytes());
    ASSERT_TRUE(sample_file_read_wav(sf));
    EXPECT_EQ(values_of(sf->sample), (V{-32768, 32767, 4660, -1}));
    EXPECT_EQ(sf->sign, 's');
    EXPECT_EQ(sf->bits, 16);
}

TEST_F(SampleFileTest, wav_stereo_stays_interleaved)
{
    Wav w;
    w.channels = 2;
    // Left is 100+f and right is -100-f. The reader keeps both channels interleaved in one sample.
    for (int f = 0; f < 4; ++f) {
        put16(w.payload, 100 + f);
        put16(w.payload, -100 - f);
    }
    prepare("a.wav", w.bytes());
    ASSERT_TRUE(sample_file_read_wav(sf));
    EXPECT_EQ(values_of(sf->sample), (V{100, -100, 101, -101, 102, -102, 103, -103}));
    EXPECT_EQ(sf->channels, 2);
}

TEST_F(SampleFileTest, wav_data_size_and_file_end_bound_the_values)
{
    struct Case {
        int64_t size;
        int payload_bytes;
        V expected;
    };
    // The size field and the file end both bound the data; whichever ends first wins, and only
    // whole values count. Sizes read as negative give nothing, while 0xFFFFFFFF reads to the file
    // end, so 7 bytes give 3 values.
    const Case cases[] = {
        {10, 10, {0, 1, 2, 3, 4}},
        {10, 3, {0}},            // file ends inside the second value
        {4, 10, {0, 1}},         // size smaller than the data
        {0x80000000LL, 10, {}},  // 2^31 counts as negative
        {-2, 10, {}},
        {3, 10, {0}},                         // an odd size: whole values only
        {0xFFFFFFFFLL, 10, {0, 1, 2, 3, 4}},  // unknown length: to the end
        {0xFFFFFFFFLL, 7, {0, 1, 2}},
        {0xFFFFFFFFLL, 0, {}},
        {0xFFFFFFFELL, 10, {}},
    };
    for (const Case& c : cases) {
        Wav w;
        w.size = c.size;
        Bytes data;
        // Every case starts from the values 0..4 as 16-bit data, cut to payload_bytes.
        for (int i = 0; i < 5; ++i) put16(data, i);
        w.payload = data.substr(0, static_cast<size_t>(c.payload_bytes));
        prepare("a.wav", w.bytes());
        ASSERT_TRUE(sample_file_read_wav(sf)) << c.size;
        // Success always installs a new sample, even an empty one.
        EXPECT_NE(sf->sample, sentinel);
        EXPECT_EQ(values_of(sf->sample), c.expected) << c.size << " / " << c.payload_bytes;
    }
}

TEST_F(SampleFileTest, wav_values_span_many_blocks_from_disk_and_from_memory)
{
    // Long enough for several read blocks, with a declared size far beyond the
    // data (the reader must not trust it) and one odd byte at the end.
    for (int bits : {8, 16}) {
        Wav w;
        w.bits = bits;
        w.size = 0x7FFFFFF0;
        V expected;
        for (int i = 0; i < 100003; ++i) {
            // The values run over -32768..32767. In 8-bit files only the low byte is written and
            // expected back unsigned.
            const int v = (i * 7919) % 65536 - 32768;
            if (bits == 8) {
                w.payload += static_cast<char>(v & 0xFF);
                expected.push_back(v & 0xFF);
            } else {
                put16(w.payload, v);
                expected.push_back(v);
            }
        }
        // In 8-bit files the extra byte is one more value. In 16-bit files it is half a value and
        // is dropped.
        w.payload += '\x55';
        if (bits == 8) expected.push_back(0x55);
        const Bytes content = w.bytes();
        prepare("long.wav", content);
        ASSERT_TRUE(sample_file_read_wav(sf)) << bits;
        EXPECT_EQ(values_of(sf->sample), expected) << bits;
        EXPECT_EQ(sf->sample->capacity, sf->sample->count) << "reserved from the file's real size";

        Bytes copy = content;
        // fmemopen needs a writable buffer, hence the copy. With file set, the reader reads that
        // stream and then closes and nulls it.
        sf->file = fmemopen(copy.data(), copy.size(), "rb");
        ASSERT_NE(sf->file, nullptr);
        ASSERT_TRUE(sample_file_read_wav(sf)) << bits;
        EXPECT_EQ(sf->file, nullptr);
        EXPECT_EQ(values_of(sf->sample), expected) << bits << " from memory";
    }
}

TEST_F(SampleFileTest, wav_letters_match_in_any_case_and_fmt_fourth_byte_is_free)
{
    Wav w;
    w.riff = "riff";
    w.wave = "wAvE";
    // The literal stops at its embedded NUL, giving "FMT"; resize(4) then appends the zero byte.
    w.fmt = "FMT\0";
    w.fmt.resize(4);
    w.data = "DATA";
    put16(w.payload, 7);
    prepare("a.wav", w.bytes());
    ASSERT_TRUE(sample_file_read_wav(sf));
    EXPECT_EQ(values_of(sf->sample), (V{7}));
}

TEST_F(SampleFileTest, wav_non_canonical_or_unsupported_headers_are_rejected)
{
    std::vector<std::pair<const char*, Bytes>> files;
    auto add = [&](const char* what, Wav w) { files.emplace_back(what, w.bytes()); };
    Wav w;
    put16(w.payload, 1);
    Wav riff = w;
    riff.riff = "RIFX";
    add("RIFX", riff);
    Wav wave = w;
    wave.wave = "AVI ";
    add("AVI", wave);
    Wav fmt = w;
    fmt.fmt = "fnt ";
    add("fnt", fmt);
    Wav data = w;
    data.data = "LIST";
    add("LIST chunk before data", data);
    Wav format = w;
    format.format = 3;
    add("float format", format);
    // These widths are rejected, while 8 and 16 are read in the tests above.
    for (int bits : {0, 4, 12, 24, 32, -16}) {
        Wav b = w;
        b.bits = bits;
        add("odd bits", b);
    }
    // A format chunk of 18 bytes moves "data" to offset 38.
    Bytes longer = w.header();
    // Offset 16 holds the fmt chunk size. Setting it to 18 and inserting two zero bytes at 36, the
    // end of the format fields, moves "data" to 38.
    longer.replace(16, 4, Bytes("\x12\x00\x00\x00", 4));
    longer.insert(36, Bytes("\x00\x00", 2));
    files.emplace_back("18-byte fmt chunk", longer + w.payload);
    // Every prefix that ends before the size field, the empty file included.
    const Bytes full = w.bytes();
    // Lengths 0..39 end before the data size field, which starts at byte 40, and all of them must
    // fail.
    for (size_t n = 0; n < 40; ++n) files.emplace_back("prefix", full.substr(0, n));

    for (const auto& [what, content] : files) {
        prepare("a.wav", content);
        EXPECT_FALSE(sample_file_read_wav(sf)) << what << " (" << content.size() << " bytes)";
        // A refused header keeps the sentinel sample and still closes the stream.
        EXPECT_EQ(sf->sample, sentinel) << what;
        EXPECT_EQ(sf->file, nullptr) << what;
    }
}

TEST_F(SampleFileTest, wav_cut_inside_the_size_field_reads_an_empty_sample)
{
    // The missing header bytes count as zero, so the size is at most the
    // bytes present and no data follows.
    Wav w;
    put16(w.payload, 1);
    // Lengths 40..43 stop inside the 4-byte size field at bytes 40..43.
    for (size_t n = 40; n < 44; ++n) {
        prepare("a.wav", w.bytes().substr(0, n));
        ASSERT_TRUE(sample_file_read_wav(sf)) << n;
        EXPECT_EQ(sf->sample->count, 0) << n;
    }
}

TEST_F(SampleFileTest, wav_missing_file_or_record)
{
    // Only the path is set and the file is absent, so each reader fails. load then leaves the
    // record with no sample.
    set_path("absent.wav");
    EXPECT_FALSE(sample_file_read_wav(sf));
    EXPECT_FALSE(sample_file_read_wav(nullptr));
    EXPECT_FALSE(sample_file_load(sf));
    EXPECT_EQ(sf->sample, nullptr);
    EXPECT_FALSE(sample_file_load(nullptr));
}

TEST_F(SampleFileTest, wav_read_from_an_open_file_closes_it)
{
    Wav w;
    put16(w.payload, -3);
    const std::string path = write("open.bin", w.bytes());
    // sf->path is still null here, so the reader works from the open stream alone.
    sf->file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(sf->file, nullptr);
    ASSERT_TRUE(sample_file_read_wav(sf));
    EXPECT_EQ(sf->file, nullptr);
    EXPECT_EQ(values_of(sf->sample), (V{-3}));
}

// ---- Loading ------------------------------------------------------------------

TEST_F(SampleFileTest, load_picks_reader_by_ending_then_falls_back_in_order)
{
    Wav w;
    // 513 is 0x0201, stored as bytes 01 02.
    put16(w.payload, 513);
    const Bytes wav = w.bytes();
    // 15 header bytes and 2 data bytes. The SAM reader reads the data most significant byte first,
    // so 01 02 is 258.
    const Bytes sam = Bytes("SAM b s 16 1 1\n\x01\x02", 17);
    struct Case {
        const char* name;
        Bytes content;
        int32_t bits;  // set before loading (the headerless reader's layout)
        bool ok;
        V expected;
    };
    // The a.raw case with SAM content reads each byte as an unsigned 8-bit value. In the 16-bit
    // raw case, 01 02 gives 0x0201 and the third byte is dropped.
    const Case cases[] = {
        {"a.wav", wav, 0, true, {513}},
        {"A.WAV", wav, 0, true, {513}},
        {"axwav", wav, 0, true, {513}},
        {"a.bin", wav, 0, true, {513}},  // no reader by name: WAV first
        {"a.sam", sam, 0, true, {258}},
        {"a.wav", sam, 0, true, {258}},  // WAV fails (twice), then SAM
        {"a.bin", sam, 8, true, {258}},  // SAM before headerless
        {"a.raw",
         sam,
         8,
         true,
         {'S', 'A', 'M', ' ', 'b', ' ', 's', ' ', '1', '6', ' ', '1', ' ', '1', '\n', 1, 2}},
        {"a.raw", Bytes("\x01\x02\x03", 3), 16, true, {0x0201}},
        {"a.bin", Bytes("hello", 5), 0, false, {}},  // headerless needs a known width
        {"a.bin", Bytes(), 0, false, {}},
    };
    for (const Case& c : cases) {
        SampleFile* f = sample_file_new();
        f->path = strdup(write(c.name, c.content).c_str());
        // Preset only for the headerless reader, which needs a width; byte order 'l' is
        // little-endian.
        f->bits = c.bits;
        f->byte_order = 'l';
        EXPECT_EQ(sample_file_load(f), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(values_of(f->sample), c.expected) << c.name;
        } else {
            EXPECT_EQ(f->sample, nullptr) << c.name;
        }
        // Every load, failing or not, ends with the stream closed.
        EXPECT_EQ(f->file, nullptr);
        sample_file_destroy(&f);
    }
}

// A WAV of 16-bit mono values whose "data" chunk follows other chunks, as
// editors write them.
Bytes wav_with_chunks(const Bytes& chunks, const Bytes& payload, int format_size = 16,
                      int bits = 16, int format = 1)
{
    // Format fields for mono data, padded with zeros up to format_size. Extra chunks go between
    // the fmt chunk and "data".
    Bytes fmt;
    put16(fmt, format);
    put16(fmt, 1);
    put32(fmt, 44100);
    put32(fmt, 44100 * bits / 8);
    put16(fmt, bits / 8);
    put16(fmt, bits);
    fmt.resize(static_cast<size_t>(format_size), '\0');
    Bytes body = "WAVEfmt ";
    put32(body, format_size);
    body += fmt + chunks + "data";
    put32(body, static_cast<int64_t>(payload.size()));
    body += payload;
    Bytes b = "RIFF";
    // The RIFF size counts everything after its own field.
    put32(b, static_cast<int64_t>(body.size()));
    return b + body;
}

TEST_F(SampleFileTest, load_refuses_a_riff_file_the_wav_reader_refuses_whatever_its_name)
{
    Bytes payload;
    for (int i = 0; i < 8; ++i) put16(payload, 1000 * i);
    Bytes list = "LIST";
    // 30 is "INFO" plus "INAM" plus a 4-byte size plus the 18 name bytes.
    put32(list, 30);
    list += "INFOINAM";
    put32(list, 18);
    // The length constructor keeps the terminating zero as the 18th byte.
    list += Bytes("Sample of a snare\0", 18);
    Bytes fact = "fact";
    put32(fact, 4);
    // A 4-byte body holding 8, the number of values in the payload.
    put32(fact, 8);
    Wav lower;
    lower.riff = "riff";
    lower.bits = 24;
    lower.payload = payload;
    const std::pair<const char*, Bytes> files[] = {
        {"LIST chunk naming the sound", wav_with_chunks(list, payload)},
        {"fact chunk", wav_with_chunks(fact, payload)},
        {"18-byte format chunk", wav_with_chunks("", payload, 18)},
        {"24-bit data", wav_with_chunks("", payload, 16, 24)},
        {"float data", wav_with_chunks("", payload, 16, 32, 3)},
        {"lower-case riff, 24-bit", lower.bytes()},
        {"RIFF alone", "RIFF"},
    };
    for (const auto& [what, content] : files)
        for (const char* name : {"a.wav", "a.bin", "a.sam", "a.raw"}) {
            SampleFile* f = sample_file_new();
            f->path = strdup(write(name, content).c_str());
            f->bits = 8;  // a layout the headerless reader would take
            f->byte_order = 'l';
            EXPECT_FALSE(sample_file_load(f)) << what << " as " << name;
            EXPECT_EQ(f->sample, nullptr) << what << " as " << name;
            EXPECT_EQ(f->file, nullptr);
            sample_file_destroy(&f);
        }
    // Read on their own, the other readers still take what they are given.
    prepare("a.sam", files[0].second);
    EXPECT_TRUE(sample_file_read_sam(sf));
    prepare("a.raw", files[0].second);
    sf->bits = 8;
    EXPECT_TRUE(sample_file_read_raw(sf));
}

// ---- SAM ----------------------------------------------------------------------

TEST_F(SampleFileTest, sam_reads_token_headers)
{
    struct Case {
        const char* what;
        Bytes content;
        V expected;
        char form, sign;
        int32_t bits, channels;
    };
    // In binary form the values are big-endian, so FF FE is -2. Letter case is kept in form and
    // sign, and comment lines are skipped. A letter where a number is expected reads as 0, and
    // widths above 32 read no data.
    const Case cases[] = {
        {"compact",
         Bytes("SAM b s 16 3 1\n\x00\x01\x00\x02\xFF\xFE", 21),
         {1, 2, -2},
         'b',
         's',
         16,
         1},
        {"text form skips minus", "SAM a u 8 2 1\n12\n-34\n", {12, 34}, 'a', 'u', 8, 1},
        {"text value at end of file is dropped", "SAM a s 8 3 1\n5\n7", {5}, 'a', 's', 8, 1},
        {"comment and any case",
         Bytes("# made by hand\nsam B U 24 1 2\n\x80\x00\x00", 33),
         {0x800000},
         'B',
         'U',
         24,
         2},
        {"signed 24 bits", Bytes("SAM b s 24 1 1\n\x80\x00\x00", 18), {-8388608}, 'b', 's', 24, 1},
        {"s before the magic starts the magic test",
         "s u SAM b 8 1 1\n\xFF",
         {255},
         'b',
         'u',
         8,
         1},
        {"taken letters are zero numbers", "SAM b s b s\nXYZ", {}, 'b', 's', 0, 0},
        {"bits above 32 read nothing", "SAM b s 40 2 1\n12345678", {}, 'b', 's', 40, 1},
        {"data cut short", Bytes("SAM b s 16 3 1\n\x00\x01\x00", 18), {1}, 'b', 's', 16, 1},
    };
    for (const Case& c : cases) {
        prepare("a.sam", c.content);
        ASSERT_TRUE(sample_file_read_sam(sf)) << c.what;
        EXPECT_EQ(values_of(sf->sample), c.expected) << c.what;
        EXPECT_EQ(sf->form, c.form) << c.what;
        EXPECT_EQ(sf->sign, c.sign) << c.what;
        EXPECT_EQ(sf->bits, c.bits) << c.what;
        EXPECT_EQ(sf->channels, c.channels) << c.what;
        // The SAM reader sets byte order 'm' for every case.
        EXPECT_EQ(sf->byte_order, 'm') << c.what;
        EXPECT_EQ(sf->file, nullptr);
    }
}

TEST_F(SampleFileTest, sam_header_cut_short_is_rejected)
{
    const Bytes compact = "SAM b s 16 3 1\n";
    std::vector<Bytes> inputs;
    // Every prefix of the header line before its newline is refused, the empty file included, as
    // are a trailing comment, a bare comment and an incomplete magic.
    for (size_t n = 0; n < compact.size(); ++n) inputs.push_back(compact.substr(0, n));
    inputs.push_back("SAM b s 16 3 # comment to the end");
    inputs.push_back("# only a comment");
    inputs.push_back("b s 1 2 3 S");
    inputs.push_back("b s 1 2 3 SA");
    inputs.push_back("RIFF");
    for (const Bytes& in : inputs) {
        prepare("a.sam", in);
        EXPECT_FALSE(sample_file_read_sam(sf)) << '"' << in << '"';
        EXPECT_EQ(sf->sample, sentinel);
        EXPECT_EQ(sf->file, nullptr);
    }
    set_path("absent.sam");
    EXPECT_FALSE(sample_file_read_sam(sf));
    EXPECT_FALSE(sample_file_read_sam(nullptr));
}

// ---- Headerless -------------------------------------------------------------------

TEST_F(SampleFileTest, raw_reads_widths_orders_and_signs)
{
    // The data bytes are 01 80 FF 7F 10. A fifth byte that does not fill a whole value is dropped.
    const Bytes data("\x01\x80\xFF\x7F\x10", 5);
    struct Case {
        int32_t bits;
        char order, sign;
        V expected;
    };
    // For 16-bit little-endian, 01 80 is 0x8001 = -32767. For big-endian 'S', 0xFF7F is -129, so
    // capital S is signed too. At 24 bits little-endian, 0xFF8001 is -32767. Order 'x' keeps the
    // first byte of each pair.
    const Case cases[] = {
        {8, 'l', 'u', {1, 128, 255, 127, 16}},
        {8, 'l', 's', {1, -128, -1, 127, 16}},
        {16, 'l', 's', {-32767, 0x7FFF}},
        {16, 'm', 'u', {0x0180, 0xFF7F}},
        {16, 'm', 'S', {0x0180, -129}},
        {16, 'x', 'u', {1, 255}},  // another order letter: the first byte alone
        {24, 'l', 's', {-32767}},
        {24, 'm', 'u', {0x0180FF}},
        {32, 'l', 'u', {0x7FFF8001}},
        {32, 'm', 's', {0x0180FF7F}},
    };
    for (const Case& c : cases) {
        prepare("a.raw", data);
        sf->bits = c.bits;
        sf->byte_order = c.order;
        sf->sign = c.sign;
        ASSERT_TRUE(sample_file_read_raw(sf));
        EXPECT_EQ(values_of(sf->sample), c.expected) << c.bits << c.order << c.sign;
    }
}

TEST_F(SampleFileTest, raw_with_unknown_width_reads_nothing_and_fails)
{
    // Only 8, 16, 24 and 32 are read. Other widths keep the sentinel and close the stream.
    for (int32_t bits : {0, 1, 12, 40, -8}) {
        prepare("a.raw", "abcdef");
        sf->bits = bits;
        sf->byte_order = 'l';
        EXPECT_FALSE(sample_file_read_raw(sf)) << bits;
        EXPECT_EQ(sf->sample, sentinel);
        EXPECT_EQ(sf->file, nullptr);
    }
}

// ---- Writers --------------------------------------------------------------------

const Bytes SAM_HEAD = "SAM\nbinary\nsigned\nbits 16\nlittle endian\nchanels 1\n";

TEST_F(SampleFileTest, sam_writer_forms)
{
    struct Case {
        char form;
        bool ok;
        Bytes expected;
    };
    // Binary form writes a count line, then little-endian 16-bit values, so 1 is 01 00 and -2 is
    // FE FF. An unknown form writes no form line and returns false after the count.
    const Case cases[] = {
        {'b', true, SAM_HEAD + "2\n" + Bytes("\x01\x00\xFE\xFF", 4)},
        {'B', true, SAM_HEAD + "2\n" + Bytes("\x01\x00\xFE\xFF", 4)},
        {'a', true, "SAM\nASCII\nsigned\nbits 16\nlittle endian\nchanels 1\n2\n1\n-2\n"},
        {'x', false, "SAM\nsigned\nbits 16\nlittle endian\nchanels 1\n2\n"},
    };
    for (const Case& c : cases) {
        SampleFile* f = sample_file_new();
        f->path = strdup((dir / "w.sam").string().c_str());
        f->form = c.form;
        f->sample = sample_new();
        sample_insert(f->sample, 1, 0);
        sample_insert(f->sample, -2, 1);
        EXPECT_EQ(sample_file_write_sam(f), c.ok) << c.form;
        // An unknown form leaves the stream open until the record goes.
        EXPECT_EQ(f->file != nullptr, !c.ok);
        // Destroying the record closes any stream still open, so the file is complete before it is
        // read.
        sample_file_destroy(&f);
        EXPECT_EQ(read((dir / "w.sam").string()), c.expected) << c.form;
    }
}

TEST_F(SampleFileTest, sam_writer_output_reads_back_as_an_empty_sample)
{
    set_values({1, -2, 3});
    sf->form = 'b';
    set_path("round.sam");
    ASSERT_TRUE(sample_file_write_sam(sf));
    // The writer's line-based header is read back by the token reader, which finds no values but
    // form 'b' and sign 's'.
    ASSERT_TRUE(sample_file_read_sam(sf));
    EXPECT_EQ(sf->sample->count, 0);
    EXPECT_EQ(sf->form, 'b');
    EXPECT_EQ(sf->sign, 's');
}

TEST_F(SampleFileTest, packed_writer_picks_the_narrowest_width)
{
    struct Case {
        V values;
        Bytes expected;
    };
    // Values are written big-endian at the narrowest multiple of 8 bits that holds all of them.
    // 200 exceeds 127, so 16; 40000 exceeds 32767, so 24; -8388609 is below -8388608, so 32. An
    // empty sample gets 8.
    const Case cases[] = {
        {{0, 200}, "SAM\nbinary\n2\n16\n" + Bytes("\x00\x00\x00\xC8", 4)},
        {{-128, 127}, "SAM\nbinary\n2\n8\n" + Bytes("\x80\x7F", 2)},
        {{40000}, "SAM\nbinary\n1\n24\n" + Bytes("\x00\x9C\x40", 3)},
        {{-8388609}, "SAM\nbinary\n1\n32\n" + Bytes("\xFF\x7F\xFF\xFF", 4)},
        {{}, "SAM\nbinary\n0\n8\n"},
    };
    for (const Case& c : cases) {
        set_values(c.values);
        set_path("p.raw");
        ASSERT_TRUE(sample_file_write_packed(sf));
        EXPECT_EQ(sf->file, nullptr);
        EXPECT_EQ(read(sf->path), c.expected) << c.values.size();
    }
}

TEST_F(SampleFileTest, sized_writer_has_no_riff_header_and_refuses_wide_values)
{
    struct Case {
        V values;
        bool ok;
        Bytes expected;
    };
    // A width line followed by big-endian values: 300 is 01 2C and -32768 is 80 00. 40000 fits
    // neither 8 nor 16 bits and is refused.
    const Case cases[] = {
        {{-1, 5}, true, "8\n" + Bytes("\xFF\x05", 2)},
        {{300, -32768}, true, "16\n" + Bytes("\x01\x2C\x80\x00", 4)},
        {{}, true, "8\n"},
        {{40000}, false, ""},
    };
    for (const Case& c : cases) {
        set_values(c.values);
        set_path("s.wav");
        // Removed first, so exists() reflects this call alone.
        fs::remove(sf->path);
        EXPECT_EQ(sample_file_write_sized(sf), c.ok);
        EXPECT_EQ(fs::exists(sf->path), c.ok);  // a refusal creates no file
        if (c.ok) {
            EXPECT_EQ(read(sf->path), c.expected);
        }
    }
}

TEST_F(SampleFileTest, save_chooses_writer_by_ending)
{
    struct Case {
        const char* name;
        Bytes expected;
    };
    // The ending is matched in any case: .wav uses the sized writer, .raw the packed one, and
    // everything else the SAM writer.
    const Case cases[] = {
        {"x.wav", "8\n" + Bytes("\x07", 1)},
        {"x.RAW", "SAM\nbinary\n1\n8\n" + Bytes("\x07", 1)},
        {"x.sam", SAM_HEAD + "1\n" + Bytes("\x07\x00", 2)},
        {"x.txt", SAM_HEAD + "1\n" + Bytes("\x07\x00", 2)},
    };
    for (const Case& c : cases) {
        set_values({7});
        sf->form = 'b';
        set_path(c.name);
        ASSERT_TRUE(sample_file_save(sf)) << c.name;
        EXPECT_EQ(read(sf->path), c.expected) << c.name;
    }
    // No path: the SAM writer on the open file.
    std::free(sf->path);
    sf->path = nullptr;
    const std::string target = (dir / "open.out").string();
    sf->file = std::fopen(target.c_str(), "wb");
    ASSERT_TRUE(sample_file_save(sf));
    EXPECT_EQ(sf->file, nullptr);
    EXPECT_EQ(read(target), SAM_HEAD + "1\n" + Bytes("\x07\x00", 2));
    EXPECT_FALSE(sample_file_save(sf));  // neither path nor file
}

TEST_F(SampleFileTest, save_without_sample_touches_no_file)
{
    // Without a sample, save and every writer fail before opening, so the file keeps its contents.
    const std::string path = write("keep.sam", "precious");
    sf->path = strdup(path.c_str());
    EXPECT_FALSE(sample_file_save(sf));
    EXPECT_FALSE(sample_file_write_sam(sf));
    EXPECT_FALSE(sample_file_write_packed(sf));
    EXPECT_FALSE(sample_file_write_sized(sf));
    EXPECT_EQ(read(path), "precious");
    EXPECT_FALSE(sample_file_save(nullptr));
}

TEST_F(SampleFileTest, new_destroy_and_generic_operations)
{
    EXPECT_EQ(sf->sample, nullptr);
    EXPECT_EQ(sf->path, nullptr);
    EXPECT_EQ(sf->file, nullptr);
    EXPECT_EQ(sf->bits, 0);
    EXPECT_EQ(sf->sign, 0);
    SampleFile* other = sample_file_new();
    other->path = strdup("x");
    other->sample = sample_new();
    other->file = std::tmpfile();
    // The records differ in path, sample and stream yet compare equal.
    EXPECT_EQ(sample_file_equal(sf, other), 1);
    EXPECT_EQ(sample_file_equal(sf, nullptr), 0);
    EXPECT_EQ(sample_file_to_text(sf), nullptr);
    EXPECT_EQ(sample_file_from_text("x"), nullptr);
    EXPECT_EQ(sample_file_copy(sf), nullptr);
    sample_file_destroy(&other);  // closes, frees path and sample
    EXPECT_EQ(other, nullptr);
    // After destroy nulls the pointer, destroying it again, or destroying nullptr, is accepted.
    sample_file_destroy(&other);
    sample_file_destroy(nullptr);
}

}  // namespace
