/*
 * Tests for TextCursor, a position that steps around a ring of length slots. cursor_init sets the
 * length and step and resets the position to 0, and cursor_advance adds the step and wraps the
 * result into 0..length-1. cursor_save and cursor_restore copy the position to and from
 * saved_position. CursorOwner creates a cursor and destroys it on scope exit. The cases check
 * wrapping without overflow at int32 extremes, no movement when length is 0 or less, and that null
 * cursors are ignored.
 */
#include "text/cursor.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct CursorOwner {
    TextCursor* cursor = cursor_new();
    ~CursorOwner() { cursor_destroy(&cursor); }
    TextCursor* operator->() const { return cursor; }
    TextCursor* get() const { return cursor; }
};

}  // namespace

TEST(cursor, new_cursor_has_length_16_step_1_and_positions_0)
{
    CursorOwner c;
    ASSERT_NE(c.get(), nullptr);
    EXPECT_EQ(c->length, 16);
    EXPECT_EQ(c->step, 1);
    EXPECT_EQ(c->position, 0);
    EXPECT_EQ(c->saved_position, 0);
}

TEST(cursor, destroy_nulls_the_owner_and_tolerates_empty_references)
{
    TextCursor* c = cursor_new();
    cursor_destroy(&c);
    EXPECT_EQ(c, nullptr);
    cursor_destroy(&c);
    cursor_destroy(nullptr);
}

TEST(cursor, advance_wraps_into_range_for_any_step)
{
    struct Case {
        int32_t length, position, step, expected;
    };
    // Advance yields (position + step) mod length, never negative and without overflow. For
    // example, INT32_MAX mod 1000 is 647, so 999 + 647 = 1646 gives 646, and INT32_MIN mod 7 is 5.
    const Case cases[] = {
        {5, 3, 12, 0},
        {5, 1, -3, 3},
        {5, 4, 0, 4},
        {1, 0, 7, 0},
        {1, 0, -7, 0},
        {3, 0, -1, 2},
        {3, 2, 1, 0},
        {7, 6, INT32_MAX, 0},
        {7, 0, INT32_MIN, 5},
        {1000, 999, INT32_MAX, 646},
        {INT32_MAX, INT32_MAX - 1, INT32_MAX, INT32_MAX - 1},
        {INT32_MAX, 0, INT32_MIN, INT32_MAX - 1},
        {10, -7, 0, 3},  // a position below 0 is brought into range
        {10, 23, 0, 3},
    };
    for (const Case& c : cases) {
        CursorOwner cursor;
        cursor_init(cursor.get(), c.length, c.step);
        cursor->position = c.position;
        cursor_advance(cursor.get());
        EXPECT_EQ(cursor->position, c.expected) << c.length << " " << c.position << " " << c.step;
    }
}

TEST(cursor, advance_with_length_0_or_less_leaves_the_position)
{
    // With length 0 or less, neither advance nor set_position changes the position.
    for (int32_t length : {0, -1, INT32_MIN}) {
        CursorOwner c;
        cursor_init(c.get(), length, 3);
        c->position = 2;
        cursor_advance(c.get());
        EXPECT_EQ(c->position, 2) << length;
        cursor_set_position(c.get(), 9);
        EXPECT_EQ(c->position, 2) << length;
    }
}

TEST(cursor, restore_returns_to_the_saved_position)
{
    CursorOwner c;
    // Length 10, step 4: one advance gives 4, which is saved, and three more give 8, 2 and 6.
    cursor_init(c.get(), 10, 4);
    cursor_advance(c.get());
    cursor_save(c.get());
    for (int i = 0; i < 3; ++i) cursor_advance(c.get());
    EXPECT_EQ(c->position, 6);
    cursor_restore(c.get());
    EXPECT_EQ(c->position, 4);
    EXPECT_EQ(c->saved_position, 4);
}

TEST(cursor, init_resets_the_position_but_not_the_saved_one)
{
    CursorOwner c;
    cursor_init(c.get(), 10, 3);
    cursor_advance(c.get());
    cursor_save(c.get());
    cursor_advance(c.get());
    cursor_init(c.get(), 20, -2);
    EXPECT_EQ(c->length, 20);
    EXPECT_EQ(c->step, -2);
    EXPECT_EQ(c->position, 0);
    EXPECT_EQ(c->saved_position, 3);
}

TEST(cursor, set_position_takes_the_truncating_remainder)
{
    CursorOwner c;
    cursor_init(c.get(), 10, 0);
    // set_position keeps C's truncating remainder, so 23 becomes 3, -7 stays -7 and INT32_MIN
    // becomes -8. The next advance brings -7 into range as 3.
    cursor_set_position(c.get(), 23);
    EXPECT_EQ(c->position, 3);
    cursor_set_position(c.get(), -7);
    EXPECT_EQ(c->position, -7);
    cursor_advance(c.get());
    EXPECT_EQ(c->position, 3);
    cursor_set_position(c.get(), INT32_MIN);
    EXPECT_EQ(c->position, -8);
}

TEST(cursor, a_null_cursor_is_ignored)
{
    cursor_init(nullptr, 3, 1);
    cursor_advance(nullptr);
    cursor_save(nullptr);
    cursor_restore(nullptr);
    cursor_set_position(nullptr, 1);
}
