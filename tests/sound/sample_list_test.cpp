/*
 * Unit tests for SampleList, a growable array of Sample pointers driven only through the
 * sample_list_* functions. A fixture creates a new list before each test and destroys it
 * afterwards, and the tests read its count, capacity and entries fields directly. They check that
 * capacity starts at 2 and doubles, that entries shift on insert and remove, and how half-open
 * range copies, erases and inserts behave. They also cover equality that ignores capacity, and
 * what happens with out-of-range indexes and null lists. Every comparison is by pointer identity,
 * never by Sample contents.
 */
#include "sound/sample_list.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Distinct references to play with; the list never dereferences them.
Sample pool[6];
Sample* const A = &pool[0];
Sample* const B = &pool[1];
Sample* const C = &pool[2];
Sample* const D = &pool[3];
Sample* const E = &pool[4];

class SampleListTest : public testing::Test {
protected:
    // A member initializer runs for each test's own fixture object, so every test starts from an
    // empty list. TearDown passes the list's address so destroy can null it.
    SampleList* list = sample_list_new();
    void TearDown() override { sample_list_destroy(&list); }

    void fill(std::initializer_list<Sample*> entries)
    {
        for (Sample* s : entries) sample_list_append(list, s);
    }
    static std::vector<Sample*> entries_of(const SampleList* l)
    {
        // Copies only the first count entries, so slots past the count (a nulled or popped slot)
        // never take part in comparisons.
        return std::vector<Sample*>(l->entries, l->entries + l->count);
    }
};

using R = std::vector<Sample*>;

TEST_F(SampleListTest, new_list_has_capacity_2_and_doubles_on_append)
{
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->capacity, 2);
    // Growth happens only when an append finds count equal to capacity: the third append grows 2
    // to 4, and the fifth grows 4 to 8.
    const int32_t expected_capacity[] = {2, 2, 4, 4, 8};
    for (int i = 0; i < 5; ++i) {
        sample_list_append(list, A);
        EXPECT_EQ(list->capacity, expected_capacity[i]) << "after append " << i + 1;
    }
    EXPECT_EQ(list->count, 5);
}

TEST_F(SampleListTest, remove_shifts_down_and_nulls_vacated_entry)
{
    fill({A, B, C});
    sample_list_remove(list, 0);
    EXPECT_EQ(entries_of(list), (R{B, C}));
    // Removing index 0 of three shifts B and C down, and the old last slot, now past the count, is
    // set to null.
    EXPECT_EQ(list->entries[2], nullptr);
    sample_list_remove(list, 2);  // index == count: nothing
    EXPECT_EQ(list->count, 2);
}

TEST_F(SampleListTest, get_and_set_outside_the_count)
{
    EXPECT_EQ(sample_list_get(list, 0), nullptr);
    fill({A, B});
    EXPECT_EQ(sample_list_get(list, 1), B);
    EXPECT_EQ(sample_list_get(list, 2), nullptr);
    EXPECT_EQ(sample_list_get(list, -1), nullptr);
    // Set at index 1 replaces B. Set at index 2, equal to count, is ignored rather than appending.
    sample_list_set(list, C, 1);
    sample_list_set(list, D, 2);
    EXPECT_EQ(entries_of(list), (R{A, C}));
}

TEST_F(SampleListTest, find_is_by_identity_and_never_finds_null)
{
    fill({nullptr, A, B, A});
    // A null needle gives -1 even though entry 0 is null. A appears at indexes 1 and 3, and the
    // first match, 1, is returned.
    EXPECT_EQ(sample_list_find(list, nullptr), -1);
    EXPECT_EQ(sample_list_find(list, A), 1);
    EXPECT_EQ(sample_list_find(list, C), -1);
}

TEST_F(SampleListTest, pop_takes_last_without_clearing)
{
    EXPECT_EQ(sample_list_pop(list), nullptr);
    fill({A, B});
    EXPECT_EQ(sample_list_pop(list), B);
    EXPECT_EQ(list->count, 1);
    // Pop only lowers the count: the slot still holds B, unlike remove, which nulls the vacated
    // slot.
    EXPECT_EQ(list->entries[1], B);
}

TEST_F(SampleListTest, insert_positions)
{
    struct Case {
        int32_t index;
        R expected;
    };
    // Insert accepts indexes 0 through count inclusive. Index 3 on a two-entry list and index -1
    // leave A, B unchanged.
    const Case cases[] = {
        {0, {D, A, B}}, {1, {A, D, B}}, {2, {A, B, D}}, {3, {A, B}}, {-1, {A, B}},
    };
    for (const Case& c : cases) {
        SampleList* l = sample_list_new();
        sample_list_append(l, A);
        sample_list_append(l, B);
        sample_list_insert(l, D, c.index);
        EXPECT_EQ(entries_of(l), c.expected) << c.index;
        // A third entry exceeds the starting capacity of 2, so the list must have grown for count
        // to still fit.
        EXPECT_LE(l->count, l->capacity);
        sample_list_destroy(&l);
    }
}

TEST_F(SampleListTest, copies_and_ranges)
{
    fill({A, B, C, D});
    SampleList* copy = sample_list_copy(list);
    EXPECT_EQ(sample_list_equal(list, copy), 1);
    sample_list_set(copy, E, 3);
    EXPECT_EQ(sample_list_equal(list, copy), 0);
    sample_list_destroy(&copy);

    // Ranges are half-open: 1 to 3 copies indexes 1 and 2. An empty range, a negative start or an
    // end past the count returns null.
    SampleList* range = sample_list_copy_range(list, 1, 3);
    EXPECT_EQ(entries_of(range), (R{B, C}));
    sample_list_destroy(&range);
    EXPECT_EQ(sample_list_copy_range(list, 2, 2), nullptr);
    EXPECT_EQ(sample_list_copy_range(list, -1, 2), nullptr);
    EXPECT_EQ(sample_list_copy_range(list, 0, 5), nullptr);

    // Erasing 1 to 3 removes B and C. The repeat call has to = 3 past the new count of 2.
    sample_list_erase_range(list, 1, 3);
    EXPECT_EQ(entries_of(list), (R{A, D}));
    sample_list_erase_range(list, 1, 3);  // to > count: rejected
    EXPECT_EQ(entries_of(list), (R{A, D}));
}

TEST_F(SampleListTest, equal_ignores_capacity_and_handles_null)
{
    fill({A, B});
    SampleList* other = sample_list_new();
    // Five appends grow other to capacity 8, and erasing everything keeps that storage, so both
    // lists hold A, B with different capacities.
    for (int i = 0; i < 5; ++i) sample_list_append(other, C);
    sample_list_erase_range(other, 0, 5);
    sample_list_append(other, A);
    sample_list_append(other, B);
    EXPECT_NE(other->capacity, list->capacity);
    EXPECT_EQ(sample_list_equal(list, other), 1);
    EXPECT_EQ(sample_list_equal(list, nullptr), 0);
    // Two null lists count as equal; a null list against a real one does not.
    EXPECT_EQ(sample_list_equal(nullptr, nullptr), 1);
    sample_list_destroy(&other);
}

TEST_F(SampleListTest, insert_range_places_source_entries)
{
    SampleList* src = sample_list_new();
    for (Sample* s : {C, D, E}) sample_list_append(src, s);
    fill({A, B});
    // Copies src indexes 1 and 2 (D, E) into list ahead of its index 1, shifting B to the end.
    sample_list_insert_range(src, list, 1, 3, 1);
    EXPECT_EQ(entries_of(list), (R{A, D, E, B}));
    sample_list_insert_range(src, list, 0, 1, 5);  // at > count: rejected
    sample_list_insert_range(src, list, 2, 2, 0);  // empty range: rejected
    EXPECT_EQ(list->count, 4);
    // Inserting at at == count appends C, D, E. Seven entries leave capacity at 8.
    sample_list_insert_range(src, list, 0, 3, 4);
    EXPECT_EQ(entries_of(list), (R{A, D, E, B, C, D, E}));
    EXPECT_EQ(list->capacity, 8);
    sample_list_destroy(&src);

    // A list into itself: entries are read after the move, the same as
    // copying them one by one from the last.
    SampleList* self = sample_list_new();
    for (Sample* s : {A, B, C}) sample_list_append(self, s);
    sample_list_insert_range(self, self, 0, 2, 3);
    EXPECT_EQ(entries_of(self), (R{A, B, C, A, B}));
    sample_list_destroy(&self);
}

TEST_F(SampleListTest, destroy_and_null_list)
{
    SampleList* l = sample_list_new();
    sample_list_destroy(&l);
    EXPECT_EQ(l, nullptr);
    sample_list_destroy(&l);
    sample_list_destroy(nullptr);
    // Each call with a null list does nothing or returns null or 0. Destroy also accepts an owner
    // already nulled and a null owner pointer.
    sample_list_append(nullptr, A);
    EXPECT_EQ(sample_list_grow(nullptr), 0);
    EXPECT_EQ(sample_list_get(nullptr, 0), nullptr);
    EXPECT_EQ(sample_list_copy(nullptr), nullptr);
    // list is the fixture's still-empty list, and to_text returns null for it.
    EXPECT_EQ(sample_list_to_text(list), nullptr);
    EXPECT_EQ(sample_list_from_text("anything"), nullptr);
}

}  // namespace
