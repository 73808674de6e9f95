// PNM reading (from files and from memory) and raw PPM writing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "image/pnm.hpp"
#include "test_util.hpp"

namespace {

namespace fs = std::filesystem;

// W is the all-white pixel that a set bitmap bit yields in the cases below.
constexpr uint32_t W = 0xFFFFFF;

// Describes one accepted input: the bytes to read, and the size and pixels the reader must produce
// from them.
struct PnmCase {
    const char* name;
    std::string data;
    int32_t width, height;
    std::vector<uint32_t> pixels;
};

// Builds a byte string from numbers 0 to 255, so that raw pixel bytes, zero included, can be
// written inline; char(v) keeps the low eight bits.
std::string bytes(std::initializer_list<unsigned> values)
{
    std::string s;
    for (unsigned v : values) s.push_back(char(v));
    return s;
}

// Files that the file reader and the memory reader read alike.
const std::vector<PnmCase>& common_cases()
{
    // Raw P5 and P6 pixels start right after the single whitespace byte that ends the maxval. A
    // grey value g fills all three channels, so 0x80 gives 0x808080. The maxval does not scale
    // values, so 15 stays 0x0F. Plain values are not limited either: a red of 256 lands in bit 24,
    // giving 0x01000001. Control bytes, commas and letters between numbers are skipped as
    // separators.
    static const std::vector<PnmCase> cases = {
        {"raw_colour_one_number_a_line",
         "P6\n2\n1\n255\n" + bytes({0xFF, 0, 0, 0, 0, 0xFF}),
         2,
         1,
         {0xFF0000, 0x0000FF}},
        {"raw_colour_one_line",
         "P6 2 1 255 " + bytes({0xFF, 0, 0, 0, 0, 0xFF}),
         2,
         1,
         {0xFF0000, 0x0000FF}},
        {"raw_colour_comments_between_numbers",
         "P6\n# made by hand\n2 # width\n1\n# maxval next\n255\n" + bytes({0xFF, 0, 0, 0, 0, 0xFF}),
         2,
         1,
         {0xFF0000, 0x0000FF}},
        {"raw_colour_odd_whitespace",
         "P6\r\n\t2\v\f1  \x01\x7f 255\r" + bytes({1, 2, 3, 4, 5, 6}),
         2,
         1,
         {0x010203, 0x040506}},
        {"raw_grey", "P5\n1 1\n255\n" + bytes({0x80}), 1, 1, {0x808080}},
        {"raw_grey_two_rows",
         "P5 3 2 255\n" + bytes({0, 1, 2, 0xFD, 0xFE, 0xFF}),
         3,
         2,
         {0x000000, 0x010101, 0x020202, 0xFDFDFD, 0xFEFEFE, 0xFFFFFF}},
        {"plain_colour_maxval_does_not_scale", "P3\n1 1\n15\n15 0 0\n", 1, 1, {0x0F0000}},
        {"plain_colour_values_are_not_clipped", "P3 1 1 255\n256 0 1\n", 1, 1, {0x01000001}},
        {"plain_colour_stray_characters_between_values",
         "P3\n2 1\n255\n\t1,\n 2;3 x 4 5\r\n6\n",
         2,
         1,
         {0x010203, 0x040506}},
        {"plain_grey", "P2\n2 1\n255\n7 200\n", 2, 1, {0x070707, 0xC8C8C8}},
        {"plain_grey_last_value_at_end_of_data", "P2 2 1 255 7 200", 2, 1, {0x070707, 0xC8C8C8}},
    };
    return cases;
}

// Files whose reading differs between the two readers, as the file reader
// sees them.
const std::vector<PnmCase>& load_only_cases()
{
    // The file reader keeps the declared width of 10 and starts each bitmap row on a fresh byte.
    // Row one is 0xFF 0xC0, which gives ten set bits. Row two is 0x00 0x40, which gives nine clear
    // bits and then one set bit. A set bit reads as W. A plain bitmap value is a whole number, so
    // 0110 is one value and gives W.
    static const std::vector<PnmCase> cases = {
        {"raw_bitmap_rows_start_on_a_byte",
         "P4\n10 2\n" + bytes({0xFF, 0xC0, 0x00, 0x40}),
         10,
         2,
         {W, W, W, W, W, W, W, W, W, W, 0, 0, 0, 0, 0, 0, 0, 0, 0, W}},
        {"plain_bitmap_values", "P1\n3 1\n1 0 1\n", 3, 1, {W, 0, W}},
        {"plain_bitmap_value_is_a_number", "P1\n2 1\n0110 0\n", 2, 1, {W, 0}},
    };
    return cases;
}

// The same differences as the memory reader sees them.
const std::vector<PnmCase>& parse_only_cases()
{
    // The memory reader rounds the bitmap width up to a multiple of eight, so 10 becomes 16 and
    // the padding bits are read as pixels. In plain bitmaps each 0 or 1 character is one pixel:
    // 0110 is four pixels, and the width of 3 likewise grows to 8.
    static const std::vector<PnmCase> cases = {
        {"raw_bitmap_width_rounds_up_to_a_byte",
         "P4\n10 1\n" + bytes({0xFF, 0xC0}),
         16,
         1,
         {W, W, W, W, W, W, W, W, W, W, 0, 0, 0, 0, 0, 0}},
        {"raw_bitmap_two_rows",
         "P4 8 2\n" + bytes({0x81, 0x7E}),
         8,
         2,
         {W, 0, 0, 0, 0, 0, 0, W, 0, W, W, W, W, W, W, 0}},
        {"plain_bitmap_one_character_a_pixel",
         "P1\n3 1\n0110 1\n0 1\n1\n",
         8,
         1,
         {0, W, W, 0, W, 0, W, W}},
    };
    return cases;
}

// Failures common to both readers.
const std::vector<std::pair<const char*, std::string>>& bad_files()
{
    // Both readers reject each of these inputs. They include a bad or missing magic and a zero
    // dimension. They include a comment never ended by a line feed and a size of 8192 × 8193. They
    // include numbers far beyond int32_t and 1000 × 1000 × 3 bytes declared with only 3000
    // present. The last gives 9 plain values where 2 × 2 × 3 = 12 are needed.
    static const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"magic_seven", "P7\n1 1\n255\n" + bytes({0, 0, 0})},
        {"magic_letter", "PX\n1 1\n255\n" + bytes({0, 0, 0})},
        {"zero_width", "P6\n0 1\n255\n" + bytes({0, 0, 0})},
        {"zero_height", "P6\n1 0\n255\n" + bytes({0, 0, 0})},
        {"no_magic", "1 1 255 1 1 1 1 1 1 1 1"},
        {"comment_to_end", "P6 1 1 # no line feed"},
        {"too_large", "P5 8192 8193 255\n" + std::string(64, 'x')},
        {"huge_numbers", "P5 99999999999999999999999 99999999999999999 255\n" + bytes({1})},
        {"declared_larger_than_data", "P6 1000 1000 255\n" + std::string(3000, 'x')},
        {"plain_values_missing", "P3 2 2 255\n1 2 3 4 5 6 7 8 9\n"},
    };
    return cases;
}

// Gives each test its own temporary directory, named with a random number so that runs do not
// share files, and removes it with all its contents afterwards.
class PnmFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("qiro_pnm_test_" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& data)
    {
        fs::path path = dir_ / name;
        // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path reaches a reader; binary mode keeps CR and NUL bytes exactly as written.
        std::ofstream(path, std::ios::binary) << data;
        return path.string();
    }
    std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every call writes the same file name, replacing the previous content.
    Image* load(const std::string& data) { return image_load(write("file.pnm", data).c_str()); }

    fs::path dir_;
};

Image* parse_bounded(const std::string& data)
{
    // Passes the exact length, so the bounded reader gets no help from the NUL the string keeps
    // after its data.
    return image_parse_bounded(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

void expect_image(const Image* image, const PnmCase& c)
{
    // An ASSERT failure returns only from this helper, so the caller's loop goes on with the next
    // case.
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->width, c.width) << c.name;
    EXPECT_EQ(image->height, c.height) << c.name;
    EXPECT_EQ(pixels_of(image), c.pixels) << c.name;
}

TEST_F(PnmFiles, load_reads_every_format)
{
    // The file reader is checked against the shared cases and against its own bitmap cases.
    for (const auto* table : {&common_cases(), &load_only_cases()}) {
        for (const PnmCase& c : *table) {
            ImagePtr image;
            // A successful read prints nothing.
            EXPECT_EQ(printed_by([&] { image.reset(load(c.data)); }), "") << c.name;
            expect_image(image.get(), c);
        }
    }
}

TEST(PnmMemory, parse_reads_every_format_and_agrees_with_bounded)
{
    for (const auto* table : {&common_cases(), &parse_only_cases()}) {
        for (const PnmCase& c : *table) {
            ImagePtr parsed, bounded;
            // std::string keeps a NUL after the data: it ends the last value.
            EXPECT_EQ(
                printed_by([&] {
                    parsed.reset(image_parse(reinterpret_cast<const uint8_t*>(c.data.c_str())));
                    bounded.reset(parse_bounded(c.data));
                }),
                "")
                << c.name;
            expect_image(parsed.get(), c);
            expect_image(bounded.get(), c);
        }
    }
}

TEST(PnmMemory, parse_stops_after_the_pixels)
{
    // Whatever follows the pixel data is not read.
    std::string data = "P5 2 1 255\n" + bytes({7, 9}) + "garbage P6 # \xff";
    // Only the two bytes after the header are pixels; the trailing magic-like text, comment sign
    // and 0xFF byte have no effect on the result.
    ImagePtr image(parse_bounded(data));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixels_of(image.get()), (std::vector<uint32_t>{0x070707, 0x090909}));
}

TEST(PnmMemory, header_number_end_is_consumed_only_by_load)
{
    // "2x1": the file reader swallows the x with the 2; the memory reader
    // takes it as a token of its own (the number 0), so the height is 0.
    std::string data = "P5 2x1 255\n" + bytes({7, 9});
    EXPECT_EQ(printed_by([&] { EXPECT_EQ(parse_bounded(data), nullptr); }), "IMG error\n");
    // fmemopen wraps the same bytes in a FILE, and the deleter closes it when the test ends.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(fmemopen(data.data(), data.size(), "rb"),
                                                           &std::fclose);
    ASSERT_NE(stream, nullptr);
    // The stream reader treats the bytes as the file reader does and returns the grey pixels 7 and
    // 9.
    ImagePtr image(image_load_stream(stream.get()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixels_of(image.get()), (std::vector<uint32_t>{0x070707, 0x090909}));
}

TEST_F(PnmFiles, bad_data_is_reported_by_both_readers)
{
    // Each bad input goes through the file reader and through the bounded memory reader, and each
    // must give null and exactly one error line.
    for (const auto& [name, bytes] : bad_files()) {
        const auto& data = bytes;  // a plain reference: clang 14 cannot capture a binding
        EXPECT_EQ(printed_by([&] { EXPECT_EQ(load(data), nullptr); }), "IMG error\n") << name;
        EXPECT_EQ(printed_by([&] { EXPECT_EQ(parse_bounded(data), nullptr); }), "IMG error\n")
            << name;
    }
}

TEST_F(PnmFiles, missing_arguments_and_files_are_reported)
{
    // A null path, a path that does not exist, a null stream and a null buffer are each reported;
    // the bounded reader reports a null buffer even when given a nonzero length.
    const std::function<void()> calls[] = {
        [] { EXPECT_EQ(image_load(nullptr), nullptr); },
        [&] { EXPECT_EQ(image_load((dir_ / "absent.ppm").c_str()), nullptr); },
        [] { EXPECT_EQ(image_load_stream(nullptr), nullptr); },
        [] { EXPECT_EQ(image_parse(nullptr), nullptr); },
        [] { EXPECT_EQ(image_parse_bounded(nullptr, 4), nullptr); },
    };
    for (const auto& call : calls) EXPECT_EQ(printed_by(call), "IMG error\n");
}

// Every prefix of a valid file either fails with the error line or, when it
// ends inside the digits of the last plain value, reads that value short.
// Raw data has no such case: every prefix fails.
TEST_F(PnmFiles, every_prefix_fails_cleanly_or_reads_short)
{
    // Reads one prefix and checks the result: any image returned must already have the full
    // declared size, since only the last plain value may come out short.
    auto check = [](const PnmCase& c, size_t length, const std::function<Image*()>& read) {
        ImagePtr image;
        std::string out = printed_by([&] { image.reset(read()); });
        // Raw formats are P4, P5 and P6, told apart from the others by the digit after the P.
        bool raw = c.data[1] >= '4' && c.data[1] <= '6';
        if (image) {
            EXPECT_FALSE(raw) << c.name << " prefix " << length;
            EXPECT_EQ(out, "");
            EXPECT_EQ(image->width, c.width);
            EXPECT_EQ(image->height, c.height);
        } else {
            EXPECT_EQ(out, "IMG error\n") << c.name << " prefix " << length;
        }
    };
    for (const auto* table : {&common_cases(), &load_only_cases()})
        for (const PnmCase& c : *table)
            for (size_t length = 0; length < c.data.size(); ++length) {
                std::string prefix = c.data.substr(0, length);
                check(c, length, [&] { return load(prefix); });
            }
    for (const auto* table : {&common_cases(), &parse_only_cases()})
        for (const PnmCase& c : *table)
            for (size_t length = 0; length < c.data.size(); ++length) {
                // An exact-size copy, so that a read past the end is caught
                // by the address sanitizer.
                std::unique_ptr<uint8_t[]> copy(new uint8_t[length]);
                // Copies exactly length bytes; for length 0 the array is empty and nothing is
                // copied.
                std::copy(c.data.begin(), c.data.begin() + std::ptrdiff_t(length), copy.get());
                check(c, length, [&] { return image_parse_bounded(copy.get(), length); });
            }
}

TEST_F(PnmFiles, raw_pixels_of_every_width_read_alike_from_files_streams_and_memory)
{
    // Wide and narrow rows, many rows: every row must come out whole, the
    // last pixel of a row and of the picture included.
    std::mt19937 random(7);
    for (int magic : {4, 5, 6})
        for (int32_t width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 320, 321})
            for (int32_t height : {1, 3, 64}) {
                // Bytes per row: a bitmap row is rounded up to whole bytes, so a width of 9 takes
                // 2 bytes; grey takes 1 byte a pixel and colour takes 3.
                const size_t row_bytes =
                    magic == 4 ? size_t(width + 7) / 8 : size_t(width) * (magic == 5 ? 1 : 3);
                char head[64];
                // Bitmaps have no maxval line, so their header ends after the height.
                std::snprintf(head, sizeof head, "P%d\n%d %d\n%s", magic, width, height,
                              magic == 4 ? "" : "255\n");
                std::string data = head;
                const size_t header = data.size();
                for (size_t i = 0; i < row_bytes * size_t(height); ++i)
                    data.push_back(char(random()));
                std::vector<uint32_t> expected;
                for (int32_t y = 0; y < height; ++y) {
                    const auto* row =
                        reinterpret_cast<const uint8_t*>(data.data() + header + y * row_bytes);
                    for (int32_t x = 0; x < width; ++x)
                        expected.push_back(magic == 4   ? ((row[x / 8] >> (7 - x % 8)) & 1 ? W : 0)
                                           : magic == 5 ? row[x] * 0x010101u
                                                        : uint32_t(row[3 * x]) << 16 |
                                                              row[3 * x + 1] << 8 | row[3 * x + 2]);
                }
                // The header without its final line feed labels any failure.
                const std::string what = data.substr(0, header - 1);
                ImagePtr loaded(load(data));
                ASSERT_NE(loaded, nullptr) << what;
                EXPECT_EQ(pixels_of(loaded.get()), expected) << what;
                std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(
                    fmemopen(data.data(), data.size(), "rb"), &std::fclose);
                // The same bytes read through a stream must match the file result pixel for pixel.
                ImagePtr streamed(image_load_stream(stream.get()));
                ASSERT_NE(streamed, nullptr) << what;
                EXPECT_EQ(pixels_of(streamed.get()), expected) << what;
                if (magic != 4) {  // the memory reader widens bitmap rows
                    ImagePtr parsed(parse_bounded(data));
                    ASSERT_NE(parsed, nullptr) << what;
                    EXPECT_EQ(pixels_of(parsed.get()), expected) << what;
                }
            }
}

TEST_F(PnmFiles, save_writes_raw_colour_and_load_reads_it_back)
{
    ImagePtr image = make_image(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x123456});
    image->pixels[0] |= 0xAB000000;  // bits 24-31 are not written
    std::string path = (dir_ / "out.ppm").string();
    // image_save returns 1 on success and prints nothing.
    EXPECT_EQ(printed_by([&] { EXPECT_EQ(image_save(image.get(), path.c_str()), 1); }), "");
    // The header is written as text, then three bytes per pixel row by row in red, green, blue
    // order; the top byte 0xAB of the first pixel does not appear.
    EXPECT_EQ(read(path), "P6\n3 2\n255\n" + bytes({0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0,
                                                    0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56}));
    // Clears the top byte again so that the image holds the same values as the file for the
    // comparison below.
    image->pixels[0] &= 0xFFFFFF;
    ImagePtr back(image_load(path.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(image_equal(back.get(), image.get()), 1);
}

TEST_F(PnmFiles, save_reports_what_it_cannot_write)
{
    // The five calls fail in turn for a null image, a null path, a null pixel array, a 0 × 3
    // picture and a directory that does not exist.
    ImagePtr good = numbered_image(2, 2), empty = make_image(0, 3);
    Image bare{2, 2, nullptr};
    std::string path = (dir_ / "out.ppm").string();
    std::string unreachable = (dir_ / "no" / "such" / "dir.ppm").string();
    const std::function<void()> calls[] = {
        [&] { EXPECT_EQ(image_save(nullptr, path.c_str()), 0); },
        [&] { EXPECT_EQ(image_save(good.get(), nullptr), 0); },
        [&] { EXPECT_EQ(image_save(&bare, path.c_str()), 0); },
        [&] { EXPECT_EQ(image_save(empty.get(), path.c_str()), 0); },
        [&] { EXPECT_EQ(image_save(good.get(), unreachable.c_str()), 0); },
    };
    for (const auto& call : calls) EXPECT_EQ(printed_by(call), "IMG error\n");
    // None of the failed saves left a file at the target path.
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
