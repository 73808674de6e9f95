/*
 * Tests the scroller: its defaults, how a step moves the pixel offset and the cursor over the
 * text, and how a draw repeats the text across the target from the cursor. It also covers what
 * set_text checks and resets, ownership of the scroller's own font, empty or degenerate input, and
 * destroy. Snapshot copies a scroller and its separately held cursor so that expect_same can prove
 * a call changed no byte. TestFont supplies sheets whose pixels code_at can decode.
 */
#include "text/scroller.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "glyph_sheet.hpp"

namespace {

// Destroys the scroller when it leaves scope, so each test frees it even when an assertion fails.
struct ScrollerOwner {
    Scroller* scroller = scroller_new();
    ~ScrollerOwner() { scroller_destroy(&scroller); }
    Scroller* operator->() const { return scroller; }
    Scroller* get() const { return scroller; }
};

struct Snapshot {
    Scroller fields;
    TextCursor cursor;
};

Snapshot snapshot(const Scroller* s)
{
    // The cursor is copied through the pointer because the scroller holds only its address; the
    // struct copy keeps the pointers themselves.
    return Snapshot{*s, *s->cursor};
}

void expect_same(const Snapshot& a, const Snapshot& b)
{
    // A byte-wise comparison catches a change to any field, pointers included.
    EXPECT_EQ(std::memcmp(&a.fields, &b.fields, sizeof(Scroller)), 0);
    EXPECT_EQ(std::memcmp(&a.cursor, &b.cursor, sizeof(TextCursor)), 0);
}

// 8 × 8 cells, codes 0 … 127 on a 128 × 64 sheet.
struct EightPixelFont : TestFont {
    // 16 codes a band × 8 bands = codes 0 to 127.
    EightPixelFont() : TestFont(8, 8, 16, 8) {}
};

}  // namespace

TEST(scroller, new_scroller_shows_the_default_text_with_a_font_of_its_own)
{
    ScrollerOwner s;
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(s->x, 0);
    EXPECT_EQ(s->y, 0);
    EXPECT_EQ(s->target_width, 0);
    EXPECT_EQ(s->target_height, 0);
    EXPECT_EQ(s->speed, 1);
    EXPECT_EQ(s->offset, 0);
    EXPECT_STREQ(s->text, "A scroll's default text. ");
    EXPECT_EQ(std::strlen(DEFAULT_SCROLL_TEXT), 25u);
    ASSERT_NE(s->cursor, nullptr);
    EXPECT_EQ(s->cursor->length, 25);
    EXPECT_EQ(s->cursor->step, 1);
    EXPECT_EQ(s->cursor->position, 0);
    ASSERT_NE(s->font, nullptr);
    EXPECT_EQ(s->font->glyph_width, 6);
    EXPECT_EQ(s->font->glyphs, nullptr);
    EXPECT_EQ(s->target, nullptr);
}

TEST(scroller, new_scroller_steps_without_a_target_and_draw_does_nothing)
{
    ScrollerOwner s;
    scroller_draw(s.get());
    // With the default 6-pixel cells and speed 1, five steps leave offset 5 at position 0. The
    // sixth step reaches 6, one full cell, so the offset returns to 0 and the position moves to 1.
    for (int i = 0; i < 5; ++i) scroller_step(s.get());
    EXPECT_EQ(s->offset, 5);
    EXPECT_EQ(s->cursor->position, 0);
    scroller_step(s.get());
    EXPECT_EQ(s->offset, 0);
    EXPECT_EQ(s->cursor->position, 1);
}

// Steps with 8-pixel glyphs over a 12-character text: the offsets and
// cursor positions after each step.
struct StepCase {
    // The speed to set, and the offset and cursor position to start from.
    int32_t speed, offset, position;
    std::vector<std::pair<int32_t, int32_t>> after;  // (offset, position) per step
};

// Names the case in test listings by its starting state.
void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << "speed " << c.speed << " from offset " << c.offset << ", position " << c.position;
}

class scroller_steps : public testing::TestWithParam<StepCase> {};

TEST_P(scroller_steps, move_the_offset_and_whole_characters)
{
    // The state is set after scroller_set_text, because set_text resets the cursor position to 0.
    const StepCase c = GetParam();
    EightPixelFont font;
    ImageOwner strip(320, 8);
    ScrollerOwner s;
    scroller_set_text(s.get(), "0123456789AB", font.get(), strip.get());
    s->speed = c.speed;
    s->offset = c.offset;
    s->cursor->position = c.position;
    for (size_t i = 0; i < c.after.size(); ++i) {
        scroller_step(s.get());
        EXPECT_EQ(s->offset, c.after[i].first) << "step " << i;
        EXPECT_EQ(s->cursor->position, c.after[i].second) << "step " << i;
    }
}

// The width is 8 and there are 12 characters, so the text spans 96 px. Speed 20: 20 = 2 × 8 + 4
// gives (4, 2). Speed −1: 95 = 11 × 8 + 7 gives (7, 11). At speed −8, a multiple of 8 can show as
// offset 8 with the position one lower: 80 − 8 = 72 gives (8, 8). INT32_MAX from 7: 2^31 + 6 ≡ 38
// = 4 × 8 + 6. INT32_MIN: −2^31 ≡ 64 gives (8, 7).
INSTANTIATE_TEST_SUITE_P(
    cases, scroller_steps,
    testing::Values(StepCase{4, 0, 0, {{4, 0}, {0, 1}, {4, 1}, {0, 2}}},
                    StepCase{20, 0, 0, {{4, 2}, {0, 5}}}, StepCase{-1, 0, 0, {{7, 11}, {6, 11}}},
                    StepCase{-8, 0, 10, {{8, 8}, {0, 8}, {8, 6}}},
                    StepCase{0, 3, 4, {{3, 4}, {3, 4}}}, StepCase{8, 0, 11, {{0, 0}}},
                    StepCase{-20, 0, 0, {{4, 9}}}, StepCase{1, 7, 11, {{0, 0}}},
                    StepCase{INT32_MAX, 7, 0, {{6, 4}}}, StepCase{INT32_MIN, 0, 0, {{8, 7}}}));

// Whatever the speeds, position · w + offset moves by the speed modulo the
// text's width in pixels, and the offset stays in 0 … w.
TEST(scroller, steps_move_the_text_by_exactly_the_speed)
{
    TestFont font(5, 5, 16, 8);
    ImageOwner strip(100, 5);
    ScrollerOwner s;
    scroller_set_text(s.get(), "seven!!", font.get(), strip.get());
    const int64_t period = 7 * 5;
    int64_t expected = 0;
    // The speeds include ± one period (35), more than a period, 0 and the int32 extremes.
    const int32_t speeds[] = {1,  3,   5,   6, 34, 35,  36, -1,        -4,        -5,
                              -6, -35, -36, 0, 2,  -70, 71, INT32_MAX, INT32_MIN, -3};
    for (int32_t speed : speeds) {
        s->speed = speed;
        scroller_step(s.get());
        // The double modulo keeps a negative sum within 0 to 34, and 64 bits keep INT32_MIN from
        // overflowing.
        expected = ((expected + speed) % period + period) % period;
        ASSERT_GE(s->offset, 0);
        ASSERT_LE(s->offset, 5);
        // Offset 5 at position 6 gives 35, which reduces to 0 modulo the period.
        const int64_t shown = (int64_t(s->cursor->position) * 5 + s->offset) % period;
        ASSERT_EQ(shown, expected) << "speed " << speed;
    }
}

TEST(scroller, a_short_text_repeats_across_41_cells_of_a_wide_target)
{
    EightPixelFont font;
    ImageOwner strip(320, 8);
    ScrollerOwner s;
    scroller_set_text(s.get(), "XYZ", font.get(), strip.get());
    scroller_draw(s.get());
    // 320 / 8 = 40 full cells at offset 0, repeating X, Y, Z from position 0.
    for (int32_t k = 0; k < 40; ++k)
        ASSERT_EQ(code_at(strip.get(), 8 * k, 0), "XYZ"[k % 3]) << "cell " << k;
    // Drawing leaves the cursor's position and step as they were.
    EXPECT_EQ(s->cursor->position, 0);
    EXPECT_EQ(s->cursor->step, 1);

    // Scrolled by 3 pixels, the 41st cell shows its first columns at the
    // right edge: the second character again (13 × XYZ, then X, Y).
    image_clear(strip.get());
    // A 3-pixel offset shifts every cell 3 pixels left, so the target's pixel (0, 0) is X's column
    // 3.
    s->offset = 3;
    scroller_draw(s.get());
    EXPECT_EQ(image_get_pixel(strip.get(), 0, 0), sheet_value('X', 3, 0));
    // Cell 40 starts at 317. Since 40 mod 3 = 1, it is Y, and its columns 0 to 2 fit before the
    // edge.
    EXPECT_EQ(code_at(strip.get(), 8 * 40 - 3, 0), 'Y');
    EXPECT_EQ(image_get_pixel(strip.get(), 319, 7), sheet_value('Y', 2, 7));
}

TEST(scroller, draw_starts_at_the_cursor_position_and_line_corner)
{
    EightPixelFont font;
    ImageOwner strip(40, 12), expected(40, 12);
    ScrollerOwner s;
    scroller_set_text(s.get(), "ABCDEFG", font.get(), strip.get());
    s->cursor->position = 5;
    s->x = 2;
    s->y = 3;
    s->offset = 1;
    scroller_draw(s.get());
    // 40 div 8 + 1 = 6 cells: F G A B C D from x = 2 − 1 on.
    const char shown[] = "FGABCD";
    for (int k = 0; k < 6; ++k) font_draw_char(font.get(), shown[k], 1 + 8 * k, 3, expected.get());
    EXPECT_EQ(image_equal(strip.get(), expected.get()), 1);
    // Drawing does not move the cursor.
    EXPECT_EQ(s->cursor->position, 5);
}

TEST(scroller, high_bytes_take_a_cell_but_draw_nothing)
{
    EightPixelFont font;
    ImageOwner strip(24, 8);
    ScrollerOwner s;
    scroller_set_text(s.get(), "A\x80Z", font.get(), strip.get());
    scroller_draw(s.get());
    EXPECT_EQ(code_at(strip.get(), 0, 0), 'A');
    // 0x80 lies past the 128 codes, so its cell at 8 to 15 stays empty, yet Z still lands at 16.
    for (int32_t x = 8; x < 16; ++x) EXPECT_EQ(image_get_pixel(strip.get(), x, 0), 0u);
    EXPECT_EQ(code_at(strip.get(), 16, 0), 'Z');
}

TEST(scroller, set_text_with_a_missing_argument_changes_nothing)
{
    EightPixelFont font;
    ImageOwner strip(64, 8);
    ScrollerOwner s;
    s->speed = 3;
    s->offset = 2;
    // The step makes offset 5 from speed 3, so a reset to defaults by any call below would show.
    scroller_step(s.get());
    const Snapshot before = snapshot(s.get());
    scroller_set_text(s.get(), nullptr, font.get(), strip.get());
    scroller_set_text(s.get(), "text", nullptr, strip.get());
    scroller_set_text(s.get(), "text", font.get(), nullptr);
    // A null scroller must not fail either.
    scroller_set_text(nullptr, "text", font.get(), strip.get());
    expect_same(before, snapshot(s.get()));
}

TEST(scroller, set_text_restarts_the_text_but_keeps_speed_and_offset)
{
    EightPixelFont font;
    ImageOwner strip(64, 8);
    ScrollerOwner s;
    s->speed = 4;
    s->x = 9;
    s->y = 9;
    for (int i = 0; i < 11; ++i)
        scroller_step(s.get());  // 44 px with 6-px cells: position 7, offset 2
    ASSERT_EQ(s->cursor->position, 7);
    scroller_set_text(s.get(), "hello", font.get(), strip.get());
    // set_text keeps speed and offset, but replaces the cursor's length and position, x, y, font,
    // target and target size.
    EXPECT_EQ(s->speed, 4);
    EXPECT_EQ(s->offset, 2);
    EXPECT_EQ(s->cursor->position, 0);
    EXPECT_EQ(s->cursor->length, 5);
    EXPECT_EQ(s->cursor->step, 1);
    EXPECT_EQ(s->x, 0);
    EXPECT_EQ(s->y, 0);
    EXPECT_EQ(s->target_width, 64);
    EXPECT_EQ(s->target_height, 8);
    EXPECT_EQ(s->font, font.get());
    EXPECT_EQ(s->target, strip.get());
    EXPECT_STREQ(s->text, "hello");
}

// The scroller's own font is freed exactly once in every order of use; a
// leak or double free shows under the address sanitizer.
TEST(scroller, its_own_font_is_freed_once_whether_replaced_or_not)
{
    EightPixelFont font;
    ImageOwner strip(64, 8);
    {
        // Never replaced: scroller_destroy must free its own font.
        ScrollerOwner kept;
    }
    {
        ScrollerOwner replaced;
        // The caller's font replaces the scroller's own, which must be freed here and not again at
        // destroy; the caller's font stays owned by EightPixelFont.
        scroller_set_text(replaced.get(), "a", font.get(), strip.get());
        scroller_set_text(replaced.get(), "b", font.get(), strip.get());
        EXPECT_EQ(replaced->font, font.get());
    }
    {
        ScrollerOwner same;
        // Passing the scroller's own font back must not free it while it stays in use.
        scroller_set_text(same.get(), "a", same->font, strip.get());
        scroller_draw(same.get());
    }
    EXPECT_NE(font.get(), nullptr);  // the caller's font is untouched
}

TEST(scroller, an_empty_text_or_a_glyph_width_below_1_does_nothing)
{
    EightPixelFont font;
    ImageOwner strip(64, 8);
    ScrollerOwner s;
    // Length 0: neither step nor draw may change the offset or position.
    scroller_set_text(s.get(), "", font.get(), strip.get());
    s->speed = 3;
    scroller_step(s.get());
    scroller_draw(s.get());
    EXPECT_EQ(s->offset, 0);
    EXPECT_EQ(s->cursor->position, 0);

    scroller_set_text(s.get(), "abc", font.get(), strip.get());
    // With no usable glyph width, a cell size cannot be found, so step and draw must leave
    // everything as it was.
    for (int32_t width : {0, -8}) {
        font.get()->glyph_width = width;
        scroller_step(s.get());
        scroller_draw(s.get());
        EXPECT_EQ(s->offset, 0);
        EXPECT_EQ(s->cursor->position, 0);
    }
    font.get()->glyph_width = 8;
    // Every pixel of the 64 × 8 strip is still 0 after all these calls.
    for (int32_t i = 0; i < 64 * 8; ++i) ASSERT_EQ(strip.get()->pixels[i], 0u);
}

TEST(scroller, destroy_nulls_the_owner_and_tolerates_empty_references)
{
    Scroller* s = scroller_new();
    scroller_destroy(&s);
    EXPECT_EQ(s, nullptr);
    // A second destroy, a null owner, and a null scroller passed to draw or step must all return
    // without effect.
    scroller_destroy(&s);
    scroller_destroy(nullptr);
    scroller_draw(nullptr);
    scroller_step(nullptr);
}
