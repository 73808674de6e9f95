/*
 * Tests the font's char, string and hex drawing on a generated glyph sheet. Each sheet pixel is
 * nonzero and encodes its code and cell position through sheet_value, so code_at can read a drawn
 * pixel back. reference_draw copies a cell one pixel at a time, and the clipping test compares the
 * font's output against it. captured collects stdout, which lets tests require silence or an exact
 * error line.
 */
#include "text/font.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "glyph_sheet.hpp"

namespace {

// Pixel by pixel through get/put: the cell of code at (t mod W, t div W × h)
// copied to (x, y), sheet pixels 0 and points outside either image skipped.
void reference_draw(const Font* font, int32_t code, int32_t x, int32_t y, Image* target)
{
    // The sheet is cut into bands of whole cells: t = code × w, column t mod width, band t div
    // width. For 6-wide cells on a 60-wide sheet, code 10 gives t = 60, so the cell is at (0, 6).
    // 64 bits keep code × w and the sums below from wrapping.
    const int64_t t = int64_t(code) * font->glyph_width, width = font->glyphs->width;
    const int64_t sx = t % width, sy = t / width * font->glyph_height;
    for (int32_t j = 0; j < font->glyph_height; ++j)
        for (int32_t i = 0; i < font->glyph_width; ++i) {
            const int64_t px = sx + i, py = sy + j, tx = int64_t(x) + i, ty = int64_t(y) + j;
            // A negative code gives a negative sx, because % truncates toward zero, so its pixels
            // are skipped. Columns past the sheet's right edge are skipped too, never read from
            // the next band.
            if (px < 0 || py < 0 || px >= width || py >= font->glyphs->height) continue;
            // x + i is computed in 64 bits, so a position near INT32_MAX is clipped rather than
            // wrapped onto the target.
            if (tx < 0 || ty < 0 || tx >= target->width || ty >= target->height) continue;
            uint32_t p = image_get_pixel(font->glyphs, int32_t(px), int32_t(py));
            // A sheet value of 0 leaves the target pixel as it was.
            if (p != 0) image_put_pixel(target, int32_t(tx), int32_t(ty), p);
        }
}

// Returns all that action printed to stdout, so a test can require an empty string or an exact
// message.
std::string captured(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// The default cell is 6 × 6. Destroying a null font, or through a null owner, prints nothing.
TEST(font, new_font_has_6_by_6_cells_and_no_sheet)
{
    Font* font = font_new();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyph_width, 6);
    EXPECT_EQ(font->glyph_height, 6);
    EXPECT_EQ(font->glyphs, nullptr);
    font_destroy(&font);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(captured([&] {
                  font_destroy(&font);
                  font_destroy(nullptr);
              }),
              "");
}

TEST(font, destroy_destroys_the_sheet_with_the_font)
{
    // The 128 × 16 sheet belongs to the font. Because font_destroy nulls test.font, the later
    // TestFont destructor meets a null font.
    TestFont test(8, 8, 16, 2);  // a leak checker sees the sheet freed
    font_destroy(&test.font);
    EXPECT_EQ(test.font, nullptr);
}

TEST(font, cells_follow_the_band_layout_of_the_sheet)
{
    // 6 × 6 cells on a sheet 60 wide: code 9 starts at (54, 0), code 10 at (0, 6).
    TestFont test(6, 6, 10, 13);
    // These are the first and last codes of band 0 (0, 9), the first of band 1 (10), a middle
    // code, and the last of 13 × 10 codes. For 129: t = 774, giving column 54 and band 12 (y 72).
    for (int32_t code : {0, 9, 10, 65, 129}) {
        ImageOwner target(6, 6);
        font_draw_char(test.get(), code, 0, 0, target.get());
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 6; ++x)
                ASSERT_EQ(image_get_pixel(target.get(), x, y), sheet_value(code, x, y)) << code;
    }
    // Checks the sheet itself, so a layout error in TestFont cannot hide behind a matching error
    // in drawing.
    EXPECT_EQ(image_get_pixel(test.get()->glyphs, 54, 0), sheet_value(9, 0, 0));
    EXPECT_EQ(image_get_pixel(test.get()->glyphs, 0, 6), sheet_value(10, 0, 0));
}

TEST(font, codes_before_or_past_the_sheet_draw_nothing)
{
    TestFont test(6, 6, 10, 13);  // codes 0 … 129
    // 130 begins one past the last band (y 78 equals the sheet height). The negatives lie around
    // one band's worth of codes, and the int32 extremes are included.
    for (int32_t code : {130, 131, 200, -1, -9, -10, -11, -128, INT32_MIN, INT32_MAX}) {
        ImageOwner target(20, 20, 0x55);
        EXPECT_EQ(captured([&] { font_draw_char(test.get(), code, 6, 6, target.get()); }), "");
        // 400 = 20 × 20: each pixel keeps its fill.
        for (int32_t i = 0; i < 400; ++i) ASSERT_EQ(target.get()->pixels[i], 0x55u) << code;
    }
}

// Drawing a cell at positions around and outside the target matches the
// pixel-by-pixel copy, clipped to the target.
TEST(font, cells_are_clipped_to_the_target)
{
    // The sheet is 128 × 64, and code 65 sits at t = 520, column 8, y 32. The positions cover
    // partial overlap on every side, fully outside (−8, 25, 16), and extremes where x + i passes
    // int32.
    TestFont test(8, 8, 16, 8);
    const int32_t positions[][2] = {
        {0, 0},  {-3, 0},  {0, -5}, {-7, -7}, {-8, 0},   {0, -8},        {17, 0},
        {24, 0}, {17, 13}, {25, 0}, {0, 16},  {-100, 3}, {INT32_MAX, 0}, {INT32_MIN, INT32_MIN}};
    for (const auto& p : positions) {
        // Both images start with the same fill, so pixels left untouched or transparent still
        // compare equal.
        ImageOwner drawn(25, 16, 0x99), expected(25, 16, 0x99);
        font_draw_char(test.get(), 65, p[0], p[1], drawn.get());
        reference_draw(test.get(), 65, p[0], p[1], expected.get());
        EXPECT_EQ(image_equal(drawn.get(), expected.get()), 1) << p[0] << "," << p[1];
    }
}

TEST(font, a_cell_past_the_right_edge_of_the_sheet_is_cut_not_continued)
{
    // 6-wide cells on a 64-wide sheet: code 10 starts at column 60 and has
    // only 4 columns; the band below is not used.
    TestFont test(6, 6, 10, 3, 4);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 60; x < 64; ++x)
            image_put_pixel(test.get()->glyphs, x, y, 0xE00000u | uint32_t(y << 8 | x));
    ImageOwner target(6, 6, 0x77);
    font_draw_char(test.get(), 10, 0, 0, target.get());
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            uint32_t sheet = image_get_pixel(test.get()->glyphs, 60 + x, y);
            // Cell columns 4 and 5 would lie at sheet x 64 and 65, outside the sheet, so the
            // target keeps 0x77 there.
            uint32_t expected = x < 4 ? sheet : 0x77;
            EXPECT_EQ(image_get_pixel(target.get(), x, y), expected) << x << "," << y;
        }
}

TEST(font, sheet_pixels_of_0_are_transparent)
{
    TestFont test(4, 4, 4, 1);
    // The sheet is 16 × 4. Code 1 starts at x 4, so (5, 2) is its cell pixel (1, 2).
    image_put_pixel(test.get()->glyphs, 5, 2, 0);  // code 1, cell pixel (1, 2)
    ImageOwner target(4, 4, 0xABCDEF);
    font_draw_char(test.get(), 1, 0, 0, target.get());
    EXPECT_EQ(image_get_pixel(target.get(), 1, 2), 0xABCDEFu);
    // The pixel next to the cleared one is still drawn.
    EXPECT_EQ(image_get_pixel(target.get(), 2, 2), sheet_value(1, 2, 2));
}

TEST(font, string_stops_at_newline_and_high_bytes_take_a_cell_but_draw_nothing)
{
    TestFont test(4, 4, 16, 8);
    ImageOwner target(40, 4);
    // Characters advance by the 4-pixel cell width. The newline ends drawing, so X and Y never
    // appear.
    font_draw_string(test.get(), "AB\nXY", 0, 0, target.get());
    EXPECT_EQ(code_at(target.get(), 0, 0), 'A');
    EXPECT_EQ(code_at(target.get(), 4, 0), 'B');
    for (int32_t x = 8; x < 40; ++x) EXPECT_EQ(image_get_pixel(target.get(), x, 0), 0u) << x;

    ImageOwner high(40, 4);
    // The literal is split so that the hex escape \xFF does not also swallow the D.
    font_draw_string(test.get(),
                     "C\x80\xFF"
                     "D",
                     2, 0, high.get());
    EXPECT_EQ(code_at(high.get(), 2, 0), 'C');
    // Codes 0x80 and 0xFF lie past the 128 codes on the sheet, yet each still moves the pen 4
    // pixels: cells 6 and 10 stay empty, and D lands at 2 + 3 × 4 = 14.
    for (int32_t x = 6; x < 14; ++x) EXPECT_EQ(image_get_pixel(high.get(), x, 0), 0u) << x;
    EXPECT_EQ(code_at(high.get(), 14, 0), 'D');
}

// Only the low 8, 16 or 32 bits are drawn, zero-padded: 0x1F3 becomes F3, and 0x12340090 becomes
// 0090.
TEST(font, hex_forms_draw_upper_case_digits_most_significant_first)
{
    TestFont test(4, 4, 16, 8);
    struct Case {
        std::function<void(Image*)> draw;
        std::string digits;
    };
    const Case cases[] = {
        {[&](Image* t) { font_draw_hex8(test.get(), 0x1F3, 4, 0, t); }, "F3"},
        {[&](Image* t) { font_draw_hex8(test.get(), 0x0A, 4, 0, t); }, "0A"},
        {[&](Image* t) { font_draw_hex16(test.get(), 0xBEEF, 4, 0, t); }, "BEEF"},
        {[&](Image* t) { font_draw_hex16(test.get(), 0x12340090, 4, 0, t); }, "0090"},
        {[&](Image* t) { font_draw_hex32(test.get(), 0x01ABCDEF, 4, 0, t); }, "01ABCDEF"},
        {[&](Image* t) { font_draw_hex32(test.get(), 0xFFFFFFFF, 4, 0, t); }, "FFFFFFFF"},
    };
    for (const Case& c : cases) {
        ImageOwner target(48, 4);
        c.draw(target.get());
        // Drawing starts at x 4, so column 0 stays empty.
        EXPECT_EQ(image_get_pixel(target.get(), 0, 0), 0u);
        std::string drawn;
        for (size_t i = 0; i < c.digits.size(); ++i)
            drawn += char(code_at(target.get(), 4 + 4 * int32_t(i), 0));
        EXPECT_EQ(drawn, c.digits);
        // Nothing is drawn past the last digit.
        EXPECT_EQ(image_get_pixel(target.get(), 4 + 4 * int32_t(c.digits.size()), 0), 0u);
    }
}

TEST(font, a_missing_font_sheet_or_text_or_an_empty_cell_draws_nothing_silently)
{
    TestFont test(4, 4, 16, 8);
    Font* bare = font_new();
    ImageOwner target(32, 8, 0x11);
    std::vector<std::function<void()>> calls = {
        [&] { font_draw_char(nullptr, 'A', 0, 0, target.get()); },
        [&] { font_draw_char(bare, 'A', 0, 0, target.get()); },
        [&] { font_draw_string(bare, "AB", 0, 0, target.get()); },
        [&] { font_draw_string(test.get(), nullptr, 0, 0, target.get()); },
        [&] { font_draw_hex8(nullptr, 0xFF, 0, 0, target.get()); },
        [&] { font_draw_hex16(bare, 0xFFFF, 0, 0, target.get()); },
        [&] { font_draw_hex32(bare, 0xFFFF, 0, 0, target.get()); },
    };
    // size is captured by value, since the loop variable ends before the calls run. Each call
    // restores 4 × 4 so the next call starts from a usable font.
    for (auto size : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-4, 4}}) {
        calls.push_back([&test, &target, size] {
            test.get()->glyph_width = size.first;
            test.get()->glyph_height = size.second;
            font_draw_char(test.get(), 'A', 0, 0, target.get());
            font_draw_string(test.get(), "ABC", 0, 0, target.get());
            test.get()->glyph_width = test.get()->glyph_height = 4;
        });
    }
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(captured(calls[i]), "") << "call " << i;
    // 256 = 32 × 8 pixels, all still 0x11 after every call.
    for (int32_t i = 0; i < 32 * 8; ++i) ASSERT_EQ(target.get()->pixels[i], 0x11u);
    font_destroy(&bare);
}

TEST(font, a_missing_target_is_reported_by_the_blitter)
{
    TestFont test(4, 4, 16, 8);
    // Unlike a null font or text, a null target is expected to print exactly the line IMG error.
    EXPECT_EQ(captured([&] { font_draw_char(test.get(), 'A', 0, 0, nullptr); }), "IMG error\n");
}
