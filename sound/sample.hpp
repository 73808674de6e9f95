#pragma once
// The one container of sound: a growable sequence of signed 32-bit values,
// one per mono frame, always understood as 44,100 values per second.
//
// Storage is allocated zero-filled and to an exact size (no rounding up).
// Values beyond count keep what they held: lowering the count and raising it
// again within the capacity brings the old values back.
//
// Every operation rejects a null Sample. Rejections are silent (nothing is
// printed), change nothing and return 0, -1, null or nothing.
// Arithmetic is signed 32-bit and wraps on overflow; nothing is clipped.
//
// Concurrency: a Sample has no lock. While a Sample is queued on the audio
// output, only change its values under the audio lock, and never apply an
// operation that replaces its storage (reserve, rotate, resample, a growing
// set_length or insert).
#include <cstdint>
#include <type_traits>

struct Sample {
    int32_t count;     // values in use, 0 <= count <= capacity
    int32_t capacity;  // values the storage holds
    int32_t* values;   // owned, capacity values; null when capacity is 0
};
static_assert(std::is_trivially_copyable_v<Sample>);

// Silent error hook, called at every rejected call.
void sample_error();

// ---- Storage and length -------------------------------------------------

// A new Sample: count 0, capacity 32, all 32 stored values 0. Null when the
// record cannot be allocated; capacity 0 and no storage when only the 32
// values cannot.
Sample* sample_new();
// Frees the storage and the record and nulls *owner. A null address or a null
// *owner does nothing.
void sample_destroy(Sample** owner);
// Replaces the storage by exactly n zero values holding the first
// min(count, n) values (always reallocates, may shrink; count is lowered to
// n). Rejected for n <= 0 or a failed allocation (the Sample is unchanged).
void sample_reserve(Sample* sample, int32_t n);
// Sets count to n (negative counts as 0). Growing past the capacity reserves
// exactly n values, the new ones 0; within the capacity only the count
// changes. When that growth fails the Sample stays as it was (check count).
void sample_set_length(Sample* sample, int32_t n);

// ---- Single values ------------------------------------------------------

// values[index] for 0 <= index < count, else 0 (also for a null Sample).
int32_t sample_get(const Sample* sample, int32_t index);
// Stores value at index when 0 <= index < count, else nothing.
void sample_set(Sample* sample, int32_t value, int32_t index);
// Inserts value at index, 0 <= index <= count (index == count appends). A
// full storage is first doubled (32, 64, 128, ...; an empty storage of
// capacity 0 gets 32). When that growth fails the Sample stays as it was.
void sample_insert(Sample* sample, int32_t value, int32_t index);
// Removes the value at index, 0 <= index < count; later values move down.
void sample_remove(Sample* sample, int32_t index);
// Sets values 0 .. count - 1 to 0; the count stays.
void sample_clear(Sample* sample);

// ---- Runs of values -----------------------------------------------------

// Copies n values from source[from ..] to destination[to ..]; source and
// destination may be the same Sample and the runs may overlap. Rejected when
// either Sample or its storage is missing, from < 0, to < 0,
// from + n > source count or to + n > destination count (a move never
// lengthens). n <= 0 copies nothing.
void sample_move(const Sample* source, Sample* destination, int32_t n, int32_t from, int32_t to);

// ---- Arithmetic (wrapping) ----------------------------------------------

// destination[i] += source[i] for i below the smaller count; counts stay.
// A null source or destination does nothing.
void sample_add(Sample* destination, const Sample* source);
// destination[i] *= source[i], as sample_add.
void sample_multiply(Sample* destination, const Sample* source);
// Every value times k.
void sample_scale(Sample* sample, int32_t k);
// Arithmetic shift right (rounds towards minus infinity) by the low five bits
// of bits: 32 leaves the values unchanged, a negative count shifts by its low
// five bits. Rejected when bits > 32.
void sample_shift_right(Sample* sample, int32_t bits);
// Shift left, same guard and same five-bit distance.
void sample_shift_left(Sample* sample, int32_t bits);

// ---- Extremes and range fitting -----------------------------------------

// The smallest / largest value; 0 for a null or empty Sample.
int32_t sample_min(const Sample* sample);
int32_t sample_max(const Sample* sample);
// Maps [min, max] linearly onto [low, high] in 16.16 fixed point:
// f = ((high - low) * 65536) / (max - min), truncating; each value v becomes
// low + (((v - min) * f) >> 16). Intermediates are 64-bit, so 16-bit and
// wider ranges map without overflow. When all values are equal they all
// become low; an empty Sample is left alone.
void sample_fit_range(Sample* sample, int32_t low, int32_t high);

// ---- Reordering ---------------------------------------------------------

// Reverses values 0 .. count - 1.
void sample_reverse(Sample* sample);
// new[i] = old[(i + k) mod count]: the first k values move to the end. A
// negative k rotates the other way. The result is built in fresh storage of
// exactly count values (capacity becomes count). An empty Sample, or a failed
// allocation, leaves the Sample unchanged.
void sample_rotate_left(Sample* sample, int32_t k);
// new[(i + k) mod count] = old[i]: the last k values move to the front.
// Same storage rule as sample_rotate_left.
void sample_rotate_right(Sample* sample, int32_t k);

// ---- Whole Samples ------------------------------------------------------

// 1 when both exist, both have storage, the counts match and every value
// matches; else 0. Two empty Samples with storage are equal.
int sample_equal(const Sample* a, const Sample* b);
// A new Sample of exactly count values (capacity 32 for an empty source)
// holding the source's values; null when sample or its storage is missing
// or memory runs out. The caller owns the result.
Sample* sample_copy(const Sample* sample);
// A new Sample of values from .. to - 1 after clamping to 0 .. count; empty
// (capacity 32) when the clamped range is empty. Null when sample or its
// storage is missing, from > to, or memory runs out.
Sample* sample_sub(const Sample* sample, int32_t from, int32_t to);
// Reserves destination to exactly count + source count and opens a gap of
// source count values at index at, into which source's values are copied.
// With at outside 0 .. count the Sample still grows by source count zero
// values at its end and nothing is copied. Inserting a Sample into itself
// inserts a copy of its original values. A null argument, a failed
// allocation or a total above the 32-bit range does nothing.
void sample_insert_sample(Sample* destination, const Sample* source, int32_t at);
// The first index >= start (negative start counts as 0) holding value, or -1.
int32_t sample_find(const Sample* sample, int32_t value, int32_t start);
// With b's first value laid at index offset of a, the number of positions
// where both have equal values. 0 unless 1 - b count <= offset < a count.
int32_t sample_match_count(const Sample* a, const Sample* b, int32_t offset);
// The first offset (from 1 - b count up to a count - 1) reaching the highest
// match count; -(b count) when nothing matches anywhere; 0 for a null a or b.
int32_t sample_best_offset(const Sample* a, const Sample* b);
// Changes the number of values to n by repeating or dropping values (no
// interpolation). Afterwards count = capacity = n. Growing walks an error
// term (p q -> p p q q; p q r -> p q r r); shrinking keeps the value at
// index floor(j * count / n) for output j (the first value always survives).
// An empty Sample grows into n zero values. Rejected for n <= 0, n == count
// or a failed allocation.
void sample_resample(Sample* sample, int32_t n);
