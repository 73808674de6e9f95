// The pictures drawn under gfx/ at build time, read through the demo's own PNM
// reader: the properties the parts rely on (ball sprites smaller than the
// frame with no holes, a complete 8 x 8 glyph sheet, a white logo that fits
// wherever it jitters, a cylinder for the bottom edge), and that the drawing
// is reproducible. The icons under icons/ are decoded with zlib, which shares
// nothing with the generator's own deflate.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

#include "demo/demo.hpp"
#include "image/image.hpp"
#include "image/pnm.hpp"

namespace {

// The demo's frame, which every picture must fit.
constexpr int FRAME_WIDTH = SCREEN_WIDTH;
constexpr int FRAME_HEIGHT = SCREEN_HEIGHT;
constexpr uint32_t WHITE = 0xFFFFFF;

struct ImageDeleter {
    void operator()(Image* image) const { image_destroy(&image); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

ImagePtr load(const std::string& path)
{
    return ImagePtr(image_load(path.c_str()));
}

uint32_t pixel(const Image& image, int x, int y)
{
    return image.pixels[y * image.width + x];
}

std::string ball_path(int index)
{
    return std::string("gfx/3Dball-") + char('a' + index) + ".ppm";
}

// True when the non-zero pixels of every row, and of every column, form one
// unbroken run (or none): a convex blob without holes or stray pixels.
bool lit_runs_are_solid(const Image& image)
{
    auto one_run = [](auto lit, int count) {
        int runs = 0;
        bool previous = false;
        for (int i = 0; i < count; ++i) {
            const bool now = lit(i);
            if (now && !previous) ++runs;
            previous = now;
        }
        return runs <= 1;
    };
    for (int y = 0; y < image.height; ++y)
        if (!one_run([&](int x) { return pixel(image, x, y) != 0; }, image.width)) return false;
    for (int x = 0; x < image.width; ++x)
        if (!one_run([&](int y) { return pixel(image, x, y) != 0; }, image.height)) return false;
    return true;
}

std::vector<char> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- Balls ------------------------------------------------------------------

class BallPicture : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ball = load(ball_path(GetParam()));
        ASSERT_NE(ball, nullptr) << ball_path(GetParam());
    }
    ImagePtr ball;
};

TEST_P(BallPicture, is_a_square_smaller_than_the_frame)
{
    EXPECT_EQ(ball->width, ball->height);
    EXPECT_LT(ball->width, FRAME_WIDTH);
    EXPECT_LT(ball->height, FRAME_HEIGHT);
    EXPECT_GE(ball->width, 24);
    EXPECT_LE(ball->width, 40);
}

TEST_P(BallPicture, is_a_solid_disc_on_transparent_corners)
{
    const int w = ball->width, h = ball->height;
    EXPECT_EQ(pixel(*ball, 0, 0), 0u);
    EXPECT_EQ(pixel(*ball, w - 1, 0), 0u);
    EXPECT_EQ(pixel(*ball, 0, h - 1), 0u);
    EXPECT_EQ(pixel(*ball, w - 1, h - 1), 0u);
    // The disc touches all four edges in their middle and has no holes.
    EXPECT_NE(pixel(*ball, w / 2, 0), 0u);
    EXPECT_NE(pixel(*ball, w / 2, h - 1), 0u);
    EXPECT_NE(pixel(*ball, 0, h / 2), 0u);
    EXPECT_NE(pixel(*ball, w - 1, h / 2), 0u);
    EXPECT_TRUE(lit_runs_are_solid(*ball));
    // Mirror-symmetric outline, so it looks round in every direction.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool lit = pixel(*ball, x, y) != 0;
            ASSERT_EQ(lit, pixel(*ball, w - 1 - x, y) != 0) << x << "," << y;
            ASSERT_EQ(lit, pixel(*ball, x, h - 1 - y) != 0) << x << "," << y;
            ASSERT_EQ(lit, pixel(*ball, y, x) != 0) << x << "," << y;
        }
}

TEST_P(BallPicture, is_shaded_from_dark_rim_to_white_highlight)
{
    int darkest = 3 * 255, brightest = 0;
    for (int i = 0; i < ball->width * ball->height; ++i) {
        const uint32_t p = ball->pixels[i];
        if (p == 0) continue;
        const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
        darkest = std::min(darkest, sum);
        brightest = std::max(brightest, sum);
    }
    EXPECT_GE(brightest, 3 * 235);  // a near-white specular spot
    EXPECT_LE(darkest, 3 * 60);     // a dark shadow side
}

INSTANTIATE_TEST_SUITE_P(Balls, BallPicture, testing::Range(0, 16));

TEST(BallPictures, share_one_size_and_have_sixteen_distinct_colours)
{
    std::vector<std::array<long, 3>> means;
    ImagePtr first = load(ball_path(0));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 16; ++i) {
        ImagePtr ball = load(ball_path(i));
        ASSERT_NE(ball, nullptr) << ball_path(i);
        EXPECT_EQ(ball->width, first->width) << ball_path(i);
        EXPECT_EQ(ball->height, first->height) << ball_path(i);
        std::array<long, 3> sum{0, 0, 0};
        long count = 0;
        for (int k = 0; k < ball->width * ball->height; ++k) {
            const uint32_t p = ball->pixels[k];
            if (p == 0) continue;
            sum[0] += (p >> 16) & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += p & 0xFF;
            ++count;
        }
        ASSERT_GT(count, 0);
        means.push_back({sum[0] / count, sum[1] / count, sum[2] / count});
    }
    // Every two balls differ clearly in their average colour.
    for (std::size_t a = 0; a < means.size(); ++a)
        for (std::size_t b = a + 1; b < means.size(); ++b) {
            const long d = std::labs(means[a][0] - means[b][0]) +
                           std::labs(means[a][1] - means[b][1]) +
                           std::labs(means[a][2] - means[b][2]);
            EXPECT_GT(d, 30) << ball_path(int(a)) << " and " << ball_path(int(b)) << " look alike";
        }
}

// ---- Font ---------------------------------------------------------------------

class FontSheet : public testing::Test {
protected:
    void SetUp() override
    {
        sheet = load("gfx/font8.pbm");
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->width, 128);
        ASSERT_EQ(sheet->height, 64);
    }
    // Ink pixels of the 8 x 8 cell of a character code, where the font finds
    // it: 16 cells a band, starting with code 0 at the top left.
    int ink(int code, int first_row = 0, int first_col = 0) const
    {
        const int left = code * 8 % 128, top = code * 8 / 128 * 8;
        int count = 0;
        for (int y = first_row; y < 8; ++y)
            for (int x = first_col; x < 8; ++x) count += pixel(*sheet, left + x, top + y) != 0;
        return count;
    }
    ImagePtr sheet;
};

TEST_F(FontSheet, holds_only_white_ink_and_transparent_pixels)
{
    for (int i = 0; i < sheet->width * sheet->height; ++i)
        ASSERT_TRUE(sheet->pixels[i] == 0 || sheet->pixels[i] == WHITE) << i;
}

TEST_F(FontSheet, has_a_glyph_for_every_printable_character_and_blank_elsewhere)
{
    for (int code = 0; code < 128; ++code) {
        if (code > 32 && code < 127)
            EXPECT_GT(ink(code), 0) << "code " << code;
        else
            EXPECT_EQ(ink(code), 0) << "code " << code;
    }
}

TEST_F(FontSheet, keeps_capitals_and_digits_off_the_last_row_and_column)
{
    // Row 7 and column 7 stay clear, so neighbouring letters never touch.
    for (int code : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
        EXPECT_EQ(ink(code, 7, 0), 0) << char(code);
        int column7 = 0;
        const int left = code * 8 % 128, top = code * 8 / 128 * 8;
        for (int y = 0; y < 8; ++y) column7 += pixel(*sheet, left + 7, top + y) != 0;
        EXPECT_EQ(column7, 0) << char(code);
    }
}

TEST_F(FontSheet, draws_every_letter_differently)
{
    std::set<std::vector<uint32_t>> shapes;
    for (int code = 33; code < 127; ++code) {
        const int left = code * 8 % 128, top = code * 8 / 128 * 8;
        std::vector<uint32_t> cell;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) cell.push_back(pixel(*sheet, left + x, top + y));
        EXPECT_TRUE(shapes.insert(cell).second) << "code " << code << " repeats an earlier glyph";
    }
}

// ---- Logo and cylinder --------------------------------------------------------

TEST(LogoPicture, is_white_on_transparent_and_fills_the_frame_wherever_it_jitters)
{
    ImagePtr logo = load("gfx/QIRO.pbm");
    ASSERT_NE(logo, nullptr);
    long lit = 0;
    for (int i = 0; i < logo->width * logo->height; ++i) {
        ASSERT_TRUE(logo->pixels[i] == 0 || logo->pixels[i] == WHITE) << i;
        lit += logo->pixels[i] == WHITE;
    }
    // The logo part places it between (0, 4) and (14, 18).
    EXPECT_LE(logo->width + 14, FRAME_WIDTH);
    EXPECT_LE(logo->height + 18, FRAME_HEIGHT);
    EXPECT_GT(logo->width, 250);
    EXPECT_GT(logo->height, 160);
    EXPECT_GT(lit * 4, long(logo->width) * logo->height);  // solid letters, not hairlines
}

TEST(CylinderPicture, is_a_solid_band_for_the_bottom_edge)
{
    ImagePtr cylinder = load("gfx/QIROCYLI.ppm");
    ASSERT_NE(cylinder, nullptr);
    EXPECT_LE(cylinder->width, FRAME_WIDTH);
    EXPECT_GE(cylinder->width, FRAME_WIDTH * 3 / 4);
    EXPECT_GE(cylinder->height, 40);
    EXPECT_LE(cylinder->height, 64);
    // Visible pixels are non-zero (0 would be skipped by the blend) and make
    // one outline without holes; its middle row spans the whole width.
    EXPECT_TRUE(lit_runs_are_solid(*cylinder));
    for (int x = 0; x < cylinder->width; ++x)
        EXPECT_NE(pixel(*cylinder, x, cylinder->height / 2), 0u) << x;
    // The name stands out: red paint on the chrome.
    int red = 0;
    for (int i = 0; i < cylinder->width * cylinder->height; ++i) {
        const uint32_t p = cylinder->pixels[i];
        red += ((p >> 16) & 0xFF) > 2 * ((p >> 8) & 0xFF) + 40;
    }
    EXPECT_GT(red, 500);
}

// ---- Icons -------------------------------------------------------------------

uint32_t be32(const std::vector<char>& bytes, std::size_t at)
{
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(bytes[at + i]);
    return v;
}

// The RGBA bytes of a PNG as the generator writes it (8-bit RGBA, one IDAT,
// no interlace), or a failure naming what is wrong with the file.
testing::AssertionResult decode_png(const std::vector<char>& file, int size,
                                    std::vector<uint8_t>& rgba)
{
    const std::string signature = "\x89PNG\r\n\x1a\n";
    if (file.size() < 8 || std::string(file.data(), 8) != signature)
        return testing::AssertionFailure() << "no PNG signature";
    std::string idat;
    std::vector<std::string> chunks;
    for (std::size_t at = 8; at < file.size();) {
        if (at + 12 > file.size()) return testing::AssertionFailure() << "a cut chunk";
        const uint32_t length = be32(file, at);
        if (at + 12 + length > file.size()) return testing::AssertionFailure() << "a cut chunk";
        const std::string type(file.data() + at + 4, 4);
        const uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(file.data() + at + 4), length + 4);
        if (crc != be32(file, at + 8 + length))
            return testing::AssertionFailure() << "chunk " << type << " has a wrong CRC";
        if (type == "IHDR") {
            if (length != 13 || be32(file, at + 8) != uint32_t(size) ||
                be32(file, at + 12) != uint32_t(size) ||
                std::string(file.data() + at + 16, 5) != std::string("\x08\x06\0\0\0", 5))
                return testing::AssertionFailure()
                       << "IHDR is not " << size << " x " << size << " 8-bit RGBA";
        }
        if (type == "IDAT") idat.append(file.data() + at + 8, length);
        chunks.push_back(type);
        at += 12 + length;
    }
    if (chunks != std::vector<std::string>{"IHDR", "IDAT", "IEND"})
        return testing::AssertionFailure() << "chunks other than IHDR, IDAT, IEND";
    const std::size_t stride = std::size_t(size) * 4;
    std::vector<uint8_t> rows((stride + 1) * std::size_t(size) + 1);
    uLongf unpacked = rows.size();
    if (uncompress(rows.data(), &unpacked, reinterpret_cast<const Bytef*>(idat.data()),
                   idat.size()) != Z_OK)
        return testing::AssertionFailure() << "the image data does not inflate";
    if (unpacked != rows.size() - 1)
        return testing::AssertionFailure() << "the image data inflates to " << unpacked << " bytes";
    rgba.assign(stride * std::size_t(size), 0);
    for (std::size_t y = 0; y < std::size_t(size); ++y) {
        const uint8_t filter = rows[y * (stride + 1)];
        if (filter > 4)
            return testing::AssertionFailure() << "row " << y << ": filter " << int(filter);
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= 4 ? rgba[y * stride + i - 4] : 0;
            const int b = y > 0 ? rgba[(y - 1) * stride + i] : 0;
            const int c = i >= 4 && y > 0 ? rgba[(y - 1) * stride + i - 4] : 0;
            const int p = a + b - c;
            const int paeth =
                std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c) ? a
                : std::abs(p - b) <= std::abs(p - c)                                     ? b
                                                                                         : c;
            const int predicted[] = {0, a, b, (a + b) / 2, paeth};
            rgba[y * stride + i] = uint8_t(rows[y * (stride + 1) + 1 + i] + predicted[filter]);
        }
    }
    return testing::AssertionSuccess();
}

// [size, CRC-32 of the decoded RGBA bytes]: the pictures the generator drew
// when it stored them uncompressed, so the compression changes no pixel.
const std::array<std::pair<int, uint32_t>, 3> ICONS = {
    {{32, 0xea0b9a92u}, {64, 0xba347283u}, {256, 0x78725ff5u}}};

TEST(Icons, decode_to_the_pixels_drawn_and_are_compressed)
{
    for (const auto& [size, pixels_crc] : ICONS) {
        const std::string path = "icons/qirodemo-" + std::to_string(size) + ".png";
        const std::vector<char> file = file_bytes(path);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(decode_png(file, size, rgba)) << path;
        EXPECT_EQ(crc32(0, rgba.data(), uInt(rgba.size())), pixels_crc) << path;
        // Corners clear, the middle opaque: an icon on a transparent ground.
        EXPECT_EQ(rgba[3], 0) << path;
        EXPECT_EQ(rgba[(std::size_t(size) * (size / 2) + size / 2) * 4 + 3], 255) << path;
        // Deflated, not stored: less than half the pixels' bytes.
        EXPECT_LT(file.size() * 2, rgba.size()) << path << ": " << file.size() << " bytes";
    }
}

// ---- Reproducibility ---------------------------------------------------------

TEST(PictureGenerator, draws_the_same_bytes_again)
{
    const auto dir =
        std::filesystem::temp_directory_path() / ("gfx_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string command = "tools/gfxgen " + dir.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("gfx")) {
        const auto again = dir / entry.path().filename();
        ASSERT_TRUE(std::filesystem::exists(again)) << again;
        EXPECT_EQ(file_bytes(entry.path()), file_bytes(again)) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 19);
    const std::string icons = "tools/gfxgen --icons " + dir.string();
    ASSERT_EQ(std::system(icons.c_str()), 0);
    for (const auto& [size, pixels_crc] : ICONS) {
        const std::string name = "qirodemo-" + std::to_string(size) + ".png";
        EXPECT_EQ(file_bytes("icons/" + name), file_bytes(dir / name)) << name;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
