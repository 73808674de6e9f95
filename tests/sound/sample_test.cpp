/*
 * Unit tests for Sample, an int32 value buffer with a count and a capacity, driven through the
 * sample_* functions. Owned creates a sample, optionally filled by inserting each value at index
 * count, and destroys it on scope exit. values_of reads only the first count values, so storage
 * past the count is excluded. The tests cover exact and doubling growth, and get, set, insert and
 * remove bounded by the count. They also cover in-place arithmetic that wraps in int32, shifts,
 * range fitting, rotations, copies, searches and resampling, plus how out-of-range arguments and
 * null samples are rejected.
 */
#include "sound/sample.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

// A Sample holding the given values; freed by the fixture-less helpers below.
struct Owned {
    Sample* s;
    // Inserting each value at index count appends them in order. With no values this is a plain
    // new sample.
    explicit Owned(std::initializer_list<int32_t> values) : s(sample_new())
    {
        for (int32_t v : values) sample_insert(s, v, s->count);
    }
    // Takes ownership of a sample from copy or sub. Destroying through a null pointer on exit is
    // accepted, as shown further down.
    explicit Owned(Sample* taken) : s(taken) {}
    ~Owned() { sample_destroy(&s); }
    // Copying is deleted so two owners never destroy the same sample.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

std::vector<int32_t> values_of(const Sample* s)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < s->count; ++i) out.push_back(s->values[i]);
    return out;
}

using V = std::vector<int32_t>;

TEST(Sample, new_sample_is_empty_with_32_zero_values)
{
    Owned a{};
    EXPECT_EQ(a.s->count, 0);
    ASSERT_EQ(a.s->capacity, 32);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(a.s->values[i], 0);
}

TEST(Sample, destroy_nulls_owner_and_ignores_null)
{
    Sample* s = sample_new();
    sample_destroy(&s);
    EXPECT_EQ(s, nullptr);
    sample_destroy(&s);
    sample_destroy(nullptr);
}

TEST(Sample, set_length_grows_exactly_and_keeps_storage_beyond_count)
{
    Owned a{};
    // Growing the length reallocates to exactly the requested size (44100, not a doubled
    // capacity), and every new value reads as zero.
    sample_set_length(a.s, 44100);
    EXPECT_EQ(a.s->count, 44100);
    EXPECT_EQ(a.s->capacity, 44100);
    EXPECT_EQ(sample_max(a.s), 0);
    EXPECT_EQ(sample_min(a.s), 0);

    Owned b{};
    sample_set_length(b.s, 10);
    sample_set(b.s, 7, 9);
    // Shrinking to 5 keeps the storage. get at 9 returns 0 because 9 is past the count, and
    // growing back to 10 exposes the 7 still stored there.
    sample_set_length(b.s, 5);
    EXPECT_EQ(sample_get(b.s, 9), 0);  // beyond the count
    sample_set_length(b.s, 10);
    EXPECT_EQ(sample_get(b.s, 9), 7);

    // A negative length sets the count to 0.
    sample_set_length(b.s, -4);
    EXPECT_EQ(b.s->count, 0);
}

TEST(Sample, reserve_reallocates_and_may_shrink)
{
    Owned a{1, 2, 3, 4};
    // Reserve reallocates to exactly the requested capacity, even below the count: reserving 2
    // truncates to 1, 2. Enlarging to 5 leaves the new slot 4 at zero.
    sample_reserve(a.s, 2);
    EXPECT_EQ(a.s->capacity, 2);
    EXPECT_EQ(values_of(a.s), (V{1, 2}));
    sample_reserve(a.s, 0);  // rejected
    EXPECT_EQ(a.s->capacity, 2);
    sample_reserve(a.s, 5);
    EXPECT_EQ(a.s->capacity, 5);
    EXPECT_EQ(a.s->values[4], 0);
}

TEST(Sample, insert_doubles_capacity_and_rejects_beyond_count)
{
    Owned a{};
    // The 33rd insert finds all 32 slots full and doubles capacity to 64. Insert indexes must lie
    // between 0 and count inclusive.
    for (int i = 0; i < 33; ++i) sample_insert(a.s, i, a.s->count);
    EXPECT_EQ(a.s->count, 33);
    EXPECT_EQ(a.s->capacity, 64);
    sample_insert(a.s, 99, a.s->count + 1);
    sample_insert(a.s, 99, -1);
    EXPECT_EQ(a.s->count, 33);

    Owned b{1, 2, 3};
    sample_insert(b.s, 9, 0);
    sample_insert(b.s, 8, 2);
    EXPECT_EQ(values_of(b.s), (V{9, 1, 8, 2, 3}));
}

TEST(Sample, insert_into_storage_less_sample_grows_to_32)
{
    // A sample with no storage and capacity 0 gets 32 slots on its first insert. Owned isn't used
    // here, so the storage is released with std::free directly.
    Sample bare{0, 0, nullptr};
    sample_insert(&bare, 5, 0);
    ASSERT_EQ(bare.count, 1);
    EXPECT_EQ(bare.capacity, 32);
    EXPECT_EQ(bare.values[0], 5);
    std::free(bare.values);
}

TEST(Sample, get_set_remove_clear_respect_the_count)
{
    Owned a{10, 20, 30};
    // get outside 0 to count-1, or on a null sample, returns 0. set at index count is ignored, so
    // the slot past the count stays zero.
    EXPECT_EQ(sample_get(a.s, 3), 0);
    EXPECT_EQ(sample_get(a.s, -1), 0);
    EXPECT_EQ(sample_get(nullptr, 0), 0);
    sample_set(a.s, 5, 3);
    EXPECT_EQ(a.s->values[3], 0);
    sample_remove(a.s, 0);
    EXPECT_EQ(values_of(a.s), (V{20, 30}));
    sample_remove(a.s, 2);
    EXPECT_EQ(a.s->count, 2);
    // Clear zeroes the values but keeps the count at 2.
    sample_clear(a.s);
    EXPECT_EQ(values_of(a.s), (V{0, 0}));
}

TEST(Sample, move_handles_overlap_and_never_lengthens)
{
    struct Case {
        int32_t n, from, to;
        V expected;
    };
    // Traced on 1,2,3,4,5: moving 3 values from 0 to 1 must write slot 3 first so the overlapping
    // source isn't overwritten, giving 1,1,2,3,5. From 1 to 0 gives 2,3,4,4,5.
    const Case cases[] = {
        {3, 0, 1, {1, 1, 2, 3, 5}},  // destination behind source: copied backwards
        {3, 1, 0, {2, 3, 4, 4, 5}},  // destination ahead: forwards
        {0, 0, 0, {1, 2, 3, 4, 5}},  {-2, 0, 0, {1, 2, 3, 4, 5}},
        {3, 3, 0, {1, 2, 3, 4, 5}},  // from + n > count: rejected
        {3, 0, 3, {1, 2, 3, 4, 5}},  // to + n > count: rejected
        {1, -1, 0, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Owned a{1, 2, 3, 4, 5};
        sample_move(a.s, a.s, c.n, c.from, c.to);
        EXPECT_EQ(values_of(a.s), c.expected)
            << "n=" << c.n << " from=" << c.from << " to=" << c.to;
        EXPECT_EQ(a.s->count, 5);
    }
}

TEST(Sample, add_and_multiply_run_over_shorter_count_and_wrap)
{
    Owned dst{1, 2, 3, 4, 5};
    Owned src{10, 20, 30};
    // Add runs over the shorter count, 3, leaving dst's 4 and 5 and all of src untouched.
    sample_add(dst.s, src.s);
    EXPECT_EQ(values_of(dst.s), (V{11, 22, 33, 4, 5}));
    EXPECT_EQ(src.s->count, 3);
    sample_add(dst.s, nullptr);
    EXPECT_EQ(values_of(dst.s), (V{11, 22, 33, 4, 5}));

    Owned big{30000, INT32_MAX};
    Owned more{30000, 1};
    sample_add(big.s, more.s);
    // INT32_MAX + 1 wraps to INT32_MIN rather than saturating.
    EXPECT_EQ(values_of(big.s), (V{60000, INT32_MIN}));

    Owned m{3, 65536};
    Owned k{-2, 65536};
    // 65536 * 65536 = 2^32 wraps to 0, and 3 * -2 = -6. Scaling by -1 then gives 6 and 0.
    sample_multiply(m.s, k.s);
    EXPECT_EQ(values_of(m.s), (V{-6, 0}));
    sample_scale(m.s, -1);
    EXPECT_EQ(values_of(m.s), (V{6, 0}));
}

TEST(Sample, shifts_use_low_five_bits_and_reject_above_32)
{
    struct Case {
        int32_t bits;
        V right, left;
    };
    // Right shift keeps the sign: -9 >> 3 = -2, -1 stays -1, 10 >> 3 = 1. -31 has low five bits
    // 00001, so it shifts by 1: -9 >> 1 = -5 and -9 << 1 = -18.
    const Case cases[] = {
        {3, {-1, -2, 1}, {-8, -72, 80}},   {0, {-1, -9, 10}, {-1, -9, 10}},
        {32, {-1, -9, 10}, {-1, -9, 10}},   // distance 0
        {33, {-1, -9, 10}, {-1, -9, 10}},   // rejected
        {-31, {-1, -5, 5}, {-2, -18, 20}},  // low five bits: 1
    };
    for (const Case& c : cases) {
        Owned r{-1, -9, 10};
        Owned l{-1, -9, 10};
        sample_shift_right(r.s, c.bits);
        sample_shift_left(l.s, c.bits);
        EXPECT_EQ(values_of(r.s), c.right) << c.bits;
        EXPECT_EQ(values_of(l.s), c.left) << c.bits;
    }
}

TEST(Sample, min_max_and_fit_range)
{
    Owned a{10, 20, 30};
    EXPECT_EQ(sample_min(a.s), 10);
    EXPECT_EQ(sample_max(a.s), 30);
    // Values map linearly from their min..max onto the target, so 10, 20, 30 onto 0..100 gives 0,
    // 50, 100.
    sample_fit_range(a.s, 0, 100);
    EXPECT_EQ(values_of(a.s), (V{0, 50, 100}));

    // A full 16-bit range onto 0 .. 255 must not overflow.
    Owned w{-32768, 0, 32767};
    sample_fit_range(w.s, 0, 255);
    EXPECT_EQ(values_of(w.s), (V{0, 127, 254}));

    // Reversed target range.
    Owned r{0, 10};
    // A reversed target sends the minimum to 100 and the maximum to 0.
    sample_fit_range(r.s, 100, 0);
    EXPECT_EQ(values_of(r.s), (V{100, 0}));
}

TEST(Sample, fit_range_of_flat_or_empty_sample_does_not_divide_by_zero)
{
    Owned flat{7, 7, 7};
    // When min equals max, every value goes to the target's first bound, -5. An empty sample stays
    // empty, and its min and max report 0.
    sample_fit_range(flat.s, -5, 5);
    EXPECT_EQ(values_of(flat.s), (V{-5, -5, -5}));
    Owned empty{};
    sample_fit_range(empty.s, 0, 10);
    EXPECT_EQ(empty.s->count, 0);
    EXPECT_EQ(sample_min(empty.s), 0);
    EXPECT_EQ(sample_max(empty.s), 0);
}

TEST(Sample, reverse_and_rotations)
{
    struct Case {
        bool left;
        int32_t k;
        V expected;
    };
    // On 1,2,3, rotating left by 1 gives 2,3,1. Rotations repeat every 3, so 4 acts as 1 and a
    // negative left rotation acts as a right one. INT32_MIN to the right acts as one place right.
    const Case cases[] = {
        {true, 1, {2, 3, 1}},   {true, 0, {1, 2, 3}},  {true, 4, {2, 3, 1}},
        {true, -1, {3, 1, 2}},  {false, 1, {3, 1, 2}}, {false, 4, {3, 1, 2}},
        {false, -1, {2, 3, 1}}, {false, 3, {1, 2, 3}}, {false, INT32_MIN, {3, 1, 2}},
    };
    for (const Case& c : cases) {
        Owned a{1, 2, 3};
        if (c.left)
            sample_rotate_left(a.s, c.k);
        else
            sample_rotate_right(a.s, c.k);
        EXPECT_EQ(values_of(a.s), c.expected) << (c.left ? "left " : "right ") << c.k;
        EXPECT_EQ(a.s->capacity, 3);  // rebuilt in exact storage
    }
    Owned empty{};
    sample_rotate_left(empty.s, 5);
    sample_rotate_right(empty.s, 5);
    EXPECT_EQ(empty.s->count, 0);
    // An empty sample isn't rebuilt by rotation, so it keeps its 32 slots.
    EXPECT_EQ(empty.s->capacity, 32);

    Owned r{1, 2, 3, 4};
    sample_reverse(r.s);
    EXPECT_EQ(values_of(r.s), (V{4, 3, 2, 1}));
}

TEST(Sample, equal_copy_and_sub)
{
    Owned a{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A copy's storage is sized to the count (10), except that copying an empty sample gives 32
    // slots.
    Owned copy(sample_copy(a.s));
    ASSERT_NE(copy.s, nullptr);
    EXPECT_EQ(copy.s->capacity, 10);
    EXPECT_EQ(sample_equal(a.s, copy.s), 1);
    sample_set(copy.s, 0, 9);
    EXPECT_EQ(sample_equal(a.s, copy.s), 0);

    Owned e1{}, e2{};
    EXPECT_EQ(sample_equal(e1.s, e2.s), 1);
    EXPECT_EQ(sample_equal(e1.s, nullptr), 0);
    Owned empty_copy(sample_copy(e1.s));
    EXPECT_EQ(empty_copy.s->capacity, 32);

    // sub takes a half-open range clamped into 0..count: -5 to 100 copies everything, 2 to 5 gives
    // indexes 2 to 4, and 20 to 30 gives an empty sample with 32 slots. An end before the start
    // returns null.
    Owned all(sample_sub(a.s, -5, 100));
    EXPECT_EQ(sample_equal(all.s, a.s), 1);
    Owned mid(sample_sub(a.s, 2, 5));
    EXPECT_EQ(values_of(mid.s), (V{3, 4, 5}));
    Owned beyond(sample_sub(a.s, 20, 30));
    EXPECT_EQ(beyond.s->count, 0);
    EXPECT_EQ(beyond.s->capacity, 32);
    EXPECT_EQ(sample_sub(a.s, 4, 2), nullptr);
}

TEST(Sample, insert_sample_places_grows_or_pads)
{
    struct Case {
        int32_t at;
        V expected;
    };
    // At 0 through count, the source values go in at that index. Past the count or below 0, the
    // result is the old values followed by zeros to length 5. Capacity always ends at exactly 3 +
    // 2.
    const Case cases[] = {
        {0, {8, 9, 1, 2, 3}}, {1, {1, 8, 9, 2, 3}},  {3, {1, 2, 3, 8, 9}},
        {4, {1, 2, 3, 0, 0}}, {-1, {1, 2, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        Owned d{1, 2, 3};
        Owned s{8, 9};
        sample_insert_sample(d.s, s.s, c.at);
        EXPECT_EQ(values_of(d.s), c.expected) << c.at;
        EXPECT_EQ(d.s->capacity, 5);
    }
    Owned self{1, 2, 3};
    // Inserting a sample into itself at 1 uses the original 1, 2, 3, giving 1,1,2,3,2,3.
    sample_insert_sample(self.s, self.s, 1);
    EXPECT_EQ(values_of(self.s), (V{1, 1, 2, 3, 2, 3}));
}

TEST(Sample, find_match_count_and_best_offset)
{
    Owned a{1, 2, 3, 4};
    // The search start is raised to 0 when negative. Starting at 3, past the only 3 at index 2, or
    // at the count gives -1.
    EXPECT_EQ(sample_find(a.s, 3, -7), 2);
    EXPECT_EQ(sample_find(a.s, 3, 3), -1);
    EXPECT_EQ(sample_find(a.s, 3, 4), -1);

    Owned b{3, 4};
    // match_count lays b over a at the offset and counts equal values where they overlap. Offset 2
    // aligns 3, 4 with a[2], a[3] for 2 matches, and offset -1 overlaps only b[1] with a[0].
    EXPECT_EQ(sample_match_count(a.s, b.s, 2), 2);
    EXPECT_EQ(sample_match_count(a.s, b.s, -1), 0);  // b[1] = 4 over a[0] = 1
    EXPECT_EQ(sample_match_count(a.s, b.s, -2), 0);  // no overlap
    EXPECT_EQ(sample_match_count(a.s, b.s, 4), 0);
    // best_offset returns the offset with the most matches, here the 2 found above.
    EXPECT_EQ(sample_best_offset(a.s, b.s), 2);

    Owned c{4, 9};
    EXPECT_EQ(sample_match_count(a.s, c.s, 3), 1);
    EXPECT_EQ(sample_match_count(c.s, a.s, -3), 1);  // a[3] = 4 over c[0]

    Owned ones{1, 1};
    Owned five{5};
    EXPECT_EQ(sample_best_offset(ones.s, five.s), -1);
    EXPECT_EQ(sample_best_offset(nullptr, five.s), 0);
    // Ties keep the first offset.
    Owned rep{7, 7, 7};
    Owned seven{7};
    EXPECT_EQ(sample_best_offset(rep.s, seven.s), 0);
}

TEST(Sample, resample_repeats_or_drops_values)
{
    struct Case {
        V in;
        int32_t n;
        V expected;
    };
    // Resampling picks an input index for each of n outputs: 2 to 4 repeats each value, 4 to 2
    // keeps every other one, and empty input yields n zeros. Storage becomes exactly n.
    const Case cases[] = {
        {{1, 2}, 4, {1, 1, 2, 2}}, {{1, 2, 3}, 4, {1, 2, 3, 3}},
        {{1, 2, 3, 4}, 2, {1, 3}}, {{1, 2, 3, 4, 5, 6}, 4, {1, 2, 4, 5}},
        {{1, 2, 3}, 1, {1}},       {{}, 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Owned a{};
        for (int32_t v : c.in) sample_insert(a.s, v, a.s->count);
        sample_resample(a.s, c.n);
        EXPECT_EQ(values_of(a.s), c.expected) << c.in.size() << " -> " << c.n;
        EXPECT_EQ(a.s->capacity, c.n);
    }
    Owned same{1, 2};
    sample_resample(same.s, 2);  // rejected: capacity stays 32
    EXPECT_EQ(same.s->capacity, 32);
    // n of 0 is ignored like an unchanged length.
    sample_resample(same.s, 0);
    EXPECT_EQ(same.s->count, 2);
}

TEST(Sample, resample_keeps_order_and_ends_for_many_sizes)
{
    // For every size pair up to 40, the output starts with the first input, never decreases and
    // stays among the input indexes. When stretching, it ends on the last input.
    for (int32_t count = 1; count <= 40; ++count) {
        for (int32_t n = 1; n <= 40; ++n) {
            if (n == count) continue;
            Owned a{};
            for (int32_t i = 0; i < count; ++i) sample_insert(a.s, i, i);
            sample_resample(a.s, n);
            ASSERT_EQ(a.s->count, n);
            EXPECT_EQ(a.s->values[0], 0);
            for (int32_t j = 1; j < n; ++j) {
                EXPECT_GE(a.s->values[j], a.s->values[j - 1]);
                EXPECT_LT(a.s->values[j], count);
            }
            if (n > count) {
                EXPECT_EQ(a.s->values[n - 1], count - 1) << count << " -> " << n;
            }
        }
    }
}

TEST(Sample, null_sample_is_rejected_everywhere)
{
    sample_reserve(nullptr, 4);
    sample_set_length(nullptr, 4);
    sample_set(nullptr, 1, 0);
    sample_insert(nullptr, 1, 0);
    sample_remove(nullptr, 0);
    sample_clear(nullptr);
    sample_scale(nullptr, 2);
    sample_shift_right(nullptr, 1);
    sample_fit_range(nullptr, 0, 1);
    sample_reverse(nullptr);
    sample_rotate_left(nullptr, 1);
    sample_rotate_right(nullptr, 1);
    sample_resample(nullptr, 4);
    sample_insert_sample(nullptr, nullptr, 0);
    EXPECT_EQ(sample_copy(nullptr), nullptr);
    EXPECT_EQ(sample_sub(nullptr, 0, 1), nullptr);
    EXPECT_EQ(sample_find(nullptr, 0, 0), -1);
    EXPECT_EQ(sample_min(nullptr), 0);
    // Unlike sample_list_equal, two null samples compare unequal.
    EXPECT_EQ(sample_equal(nullptr, nullptr), 0);
}

}  // namespace
