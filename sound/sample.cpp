/*
 * Implements the growable int32_t sequence declared in the header. Storage is calloc'd and always
 * replaced whole, never resized in place. Only reserve_exact and install swap in a new values
 * block, and every grow, rotate, sub-range and resample goes through one of them, so count stays
 * within capacity and fresh storage starts zeroed. Per-value edits, moves and arithmetic work in
 * place on values 0 .. count - 1, and most rejections report through sample_error before anything
 * changes.
 */
#include "sound/sample.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Wrapping 32-bit arithmetic without signed overflow.
inline int32_t wrap_add(int32_t a, int32_t b)
{
    // The uint32_t casts make the sum wrap modulo 2^32 instead of overflowing as signed; INT32_MAX
    // + 1 gives INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_mul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Zero-filled storage of exactly n values, or null.
int32_t* new_storage(int32_t n)
{
    // calloc's zero fill is what gives every new block its zero values; callers pass only n > 0.
    return static_cast<int32_t*>(std::calloc(static_cast<size_t>(n), sizeof(int32_t)));
}

// Installs fresh storage of exactly n values holding the first min(count, n)
// values; false (Sample unchanged) when n <= 0 or the allocation fails.
bool reserve_exact(Sample* s, int32_t n)
{
    if (n <= 0) return false;
    int32_t* fresh = new_storage(n);
    if (!fresh) return false;
    s->capacity = n;
    // Reserving below count truncates: count 50 reserved to 40 keeps the first 40 values.
    if (s->count > n) s->count = n;
    // values is null when sample_new could not allocate its 32 values, so the copy is skipped
    // then.
    if (s->count > 0 && s->values)
        std::memcpy(fresh, s->values, static_cast<size_t>(s->count) * sizeof(int32_t));
    // The old block is freed only after the copy, so the kept values survive the swap.
    std::free(s->values);
    s->values = fresh;
    return true;
}

// Replaces the storage by `fresh` of exactly n values, all in use.
void install(Sample* s, int32_t* fresh, int32_t n)
{
    // Unlike reserve_exact, this sets count to n, so the caller must have filled all n values of
    // fresh.
    std::free(s->values);
    s->values = fresh;
    s->capacity = n;
    s->count = n;
}

// Rotation shared by both directions: new[i] = old[(i + k) mod count].
void rotate_left_by(Sample* s, int32_t k)
{
    if (!s) return sample_error();
    const int32_t n = s->count;
    if (n <= 0 || !s->values) return sample_error();
    // C++ % keeps the sign of k, so k = -2 with count 5 gives -2, moved to 3 below, and new[i] =
    // old[(i + 3) mod 5].
    int32_t shift = k % n;
    if (shift < 0) shift += n;
    int32_t* fresh = new_storage(n);
    if (!fresh) return sample_error();
    // The values from shift to the end go first, then the first shift values: count 5 and shift 3
    // give old[3], old[4], old[0], old[1], old[2].
    const size_t tail = static_cast<size_t>(n - shift);
    std::memcpy(fresh, s->values + shift, tail * sizeof(int32_t));
    std::memcpy(fresh + tail, s->values, static_cast<size_t>(shift) * sizeof(int32_t));
    install(s, fresh, n);
}

}  // namespace

void sample_error()
{
}

Sample* sample_new()
{
    auto* s = static_cast<Sample*>(std::calloc(1, sizeof(Sample)));
    if (!s) return nullptr;
    s->count = 0;
    // When this reservation fails, the Sample is still returned with capacity 0 and null values;
    // sample_sub checks for that.
    sample_reserve(s, 32);
    return s;
}

void sample_destroy(Sample** owner)
{
    if (!owner || !*owner) return sample_error();
    std::free((*owner)->values);
    std::free(*owner);
    *owner = nullptr;
}

void sample_reserve(Sample* sample, int32_t n)
{
    if (!sample || !reserve_exact(sample, n)) sample_error();
}

void sample_set_length(Sample* sample, int32_t n)
{
    if (!sample) return sample_error();
    if (n < 0) n = 0;
    // Only growth past capacity allocates. Within capacity the values beyond the old count keep
    // what they held, so lowering and raising the count brings them back.
    if (sample->capacity < n && !reserve_exact(sample, n)) return sample_error();
    sample->count = n;
}

int32_t sample_get(const Sample* sample, int32_t index)
{
    // Out-of-range reads return 0 without calling sample_error.
    if (!sample || !sample->values || index < 0 || index >= sample->count) return 0;
    return sample->values[index];
}

void sample_set(Sample* sample, int32_t value, int32_t index)
{
    if (!sample || !sample->values || index < 0 || index >= sample->count) return sample_error();
    sample->values[index] = value;
}

void sample_insert(Sample* sample, int32_t value, int32_t index)
{
    if (!sample || index < 0 || index > sample->count) return sample_error();
    if (sample->count >= sample->capacity) {
        if (sample->count == INT32_MAX) return sample_error();
        // Capacity 32 grows to 64. Above INT32_MAX / 2 it is capped at INT32_MAX, and the
        // INT32_MAX count test above keeps count + 1 in range.
        const int32_t grown = sample->capacity <= 0              ? 32
                              : sample->capacity > INT32_MAX / 2 ? INT32_MAX
                                                                 : 2 * sample->capacity;
        if (!reserve_exact(sample, grown)) return sample_error();
    }
    const int32_t old_count = sample->count;
    // count is raised before the move because sample_move rejects runs past count. Moving
    // old_count - index values to index + 1 ends exactly at the new count.
    sample->count = old_count + 1;
    sample_move(sample, sample, old_count - index, index, index + 1);
    sample->values[index] = value;
}

void sample_remove(Sample* sample, int32_t index)
{
    if (!sample || !sample->values || index < 0 || index >= sample->count) return sample_error();
    // Moves count - index - 1 values down by one; removing the last value moves nothing. The
    // storage and capacity are kept.
    std::memmove(sample->values + index, sample->values + index + 1,
                 static_cast<size_t>(sample->count - index - 1) * sizeof(int32_t));
    sample->count--;
}

void sample_clear(Sample* sample)
{
    if (!sample) return sample_error();
    if (sample->values && sample->count > 0)
        std::memset(sample->values, 0, static_cast<size_t>(sample->count) * sizeof(int32_t));
}

void sample_move(const Sample* source, Sample* destination, int32_t n, int32_t from, int32_t to)
{
    // The bounds are checked in 64 bits, so from + n cannot overflow. A negative n passes them and
    // is then dropped by the n <= 0 return.
    if (!source || !destination || !source->values || !destination->values || from < 0 || to < 0 ||
        int64_t{from} + n > source->count || int64_t{to} + n > destination->count)
        return sample_error();
    if (n <= 0) return;
    // memmove copies as if from the last value backwards whenever the
    // destination run lies behind an overlapping source run.
    std::memmove(destination->values + to, source->values + from,
                 static_cast<size_t>(n) * sizeof(int32_t));
}

void sample_add(Sample* destination, const Sample* source)
{
    if (!destination || !source) return sample_error();
    // Only the overlap of the two counts is touched, so a shorter source leaves the destination's
    // tail unchanged.
    const int32_t n = std::min(destination->count, source->count);
    int32_t* d = destination->values;
    const int32_t* s = source->values;
    for (int32_t i = 0; i < n; ++i) d[i] = wrap_add(d[i], s[i]);
}

void sample_multiply(Sample* destination, const Sample* source)
{
    if (!destination || !source) return sample_error();
    const int32_t n = std::min(destination->count, source->count);
    int32_t* d = destination->values;
    const int32_t* s = source->values;
    for (int32_t i = 0; i < n; ++i) d[i] = wrap_mul(d[i], s[i]);
}

void sample_scale(Sample* sample, int32_t k)
{
    if (!sample) return sample_error();
    int32_t* v = sample->values;
    for (int32_t i = 0; i < sample->count; ++i) v[i] = wrap_mul(v[i], k);
}

void sample_shift_right(Sample* sample, int32_t bits)
{
    if (!sample || bits > 32) return sample_error();
    // The mask keeps the shift within 0 .. 31: 32 becomes 0 and -1 becomes 31.
    const int distance = bits & 31;
    int32_t* v = sample->values;
    for (int32_t i = 0; i < sample->count; ++i) v[i] >>= distance;
}

void sample_shift_left(Sample* sample, int32_t bits)
{
    if (!sample || bits > 32) return sample_error();
    const int distance = bits & 31;
    int32_t* v = sample->values;
    // Shifting as uint32_t avoids left-shifting a negative signed value; bits pushed past bit 31
    // are lost.
    for (int32_t i = 0; i < sample->count; ++i)
        v[i] = static_cast<int32_t>(static_cast<uint32_t>(v[i]) << distance);
}

int32_t sample_min(const Sample* sample)
{
    if (!sample) {
        sample_error();
        return 0;
    }
    if (sample->count <= 0 || !sample->values) return 0;
    int32_t m = sample->values[sample->count - 1];
    for (int32_t i = sample->count - 2; i >= 0; --i) m = std::min(m, sample->values[i]);
    return m;
}

int32_t sample_max(const Sample* sample)
{
    if (!sample) {
        sample_error();
        return 0;
    }
    if (sample->count <= 0 || !sample->values) return 0;
    int32_t m = sample->values[sample->count - 1];
    for (int32_t i = sample->count - 2; i >= 0; --i) m = std::max(m, sample->values[i]);
    return m;
}

void sample_fit_range(Sample* sample, int32_t low, int32_t high)
{
    if (!sample) return sample_error();
    if (sample->count <= 0 || !sample->values) return;
    // lo and span are 64-bit, so max - min cannot overflow: INT32_MIN .. INT32_MAX gives a span of
    // 2^32 - 1.
    const int64_t lo = sample_min(sample);
    const int64_t span = int64_t{sample_max(sample)} - lo;
    int32_t* v = sample->values;
    if (span == 0) {
        for (int32_t i = 0; i < sample->count; ++i) v[i] = low;
        return;
    }
    // |(v - min) * f| <= |high - low| * 65536 < 2^48: no 64-bit overflow.
    const int64_t f = ((int64_t{high} - low) * 65536) / span;
    // Example: mapping values 10 .. 20 onto 0 .. 100 gives f = 100 * 65536 / 10 = 655360, and 15
    // becomes (5 * 655360) >> 16 = 50. v[i] - lo is computed in 64 bits because lo is int64_t.
    for (int32_t i = 0; i < sample->count; ++i)
        v[i] = static_cast<int32_t>(low + (((v[i] - lo) * f) >> 16));
}

void sample_reverse(Sample* sample)
{
    if (!sample) return sample_error();
    if (sample->count > 1) std::reverse(sample->values, sample->values + sample->count);
}

void sample_rotate_left(Sample* sample, int32_t k)
{
    rotate_left_by(sample, k);
}

void sample_rotate_right(Sample* sample, int32_t k)
{
    if (!sample || sample->count <= 0) return sample_error();
    // A right rotation by k is a left rotation by count - (k mod count).
    int32_t r = k % sample->count;
    if (r < 0) r += sample->count;
    // With k 2 and count 5, r is 2 and the left rotation is by 3, so old[0] lands at index 2.
    rotate_left_by(sample, r == 0 ? 0 : sample->count - r);
}

int sample_equal(const Sample* a, const Sample* b)
{
    if (!a || !b || !a->values || !b->values || a->count != b->count) return 0;
    // Two Samples of count 0 that both have storage compare equal without calling memcmp.
    if (a->count <= 0) return 1;
    return std::memcmp(a->values, b->values, static_cast<size_t>(a->count) * sizeof(int32_t)) == 0
               ? 1
               : 0;
}

Sample* sample_copy(const Sample* sample)
{
    if (!sample || !sample->values) {
        sample_error();
        return nullptr;
    }
    // Passing the whole range makes the copy's capacity exactly count, or 32 for an empty source,
    // since sample_sub then keeps sample_new's block.
    return sample_sub(sample, 0, sample->count);
}

Sample* sample_sub(const Sample* sample, int32_t from, int32_t to)
{
    if (!sample || !sample->values || from > to) {
        sample_error();
        return nullptr;
    }
    // Clamping comes after the from > to test, so (-5, 3) becomes (0, 3) while (3, 2) is rejected.
    to = std::min(to, sample->count);
    from = std::max(from, 0);
    Sample* result = sample_new();
    if (!result || !result->values) {
        sample_destroy(&result);
        sample_error();
        return nullptr;
    }
    if (from >= to) return result;
    const int32_t n = to - from;
    // Replaces sample_new's 32-value block by exactly n values.
    if (!reserve_exact(result, n)) {
        sample_destroy(&result);
        sample_error();
        return nullptr;
    }
    std::memcpy(result->values, sample->values + from, static_cast<size_t>(n) * sizeof(int32_t));
    result->count = n;
    return result;
}

void sample_insert_sample(Sample* destination, const Sample* source, int32_t at)
{
    if (!destination || !source) return sample_error();
    const int32_t old_count = destination->count;
    const int32_t added = source->count;
    // The total is computed in 64 bits, so a sum above INT32_MAX is rejected instead of wrapping.
    const int64_t total = int64_t{old_count} + added;
    if (added < 0 || total > INT32_MAX) return sample_error();
    if (total > 0 && !reserve_exact(destination, static_cast<int32_t>(total)))
        return sample_error();
    destination->count = static_cast<int32_t>(total);
    // count is set before at is checked, so an out-of-range at leaves reserve_exact's zeros as the
    // added values at the end.
    if (at < 0 || at > old_count || added == 0) return;
    int32_t* v = destination->values;
    std::memmove(v + at + added, v + at, static_cast<size_t>(old_count - at) * sizeof(int32_t));
    // added was read before count changed, so inserting a Sample into itself makes added equal
    // old_count. Take a b c with at 1: after the memmove the storage is a b c 0 b c. Copying v[0
    // .. 1) to v + 1 gives a a c 0 b c, and copying the moved tail to v + 2 gives a a b c b c.
    if (source == destination) {
        // The original values now lie before the gap and after it.
        std::memcpy(v + at, v, static_cast<size_t>(at) * sizeof(int32_t));
        std::memcpy(v + 2 * at, v + at + added,
                    static_cast<size_t>(old_count - at) * sizeof(int32_t));
    } else {
        std::memcpy(v + at, source->values, static_cast<size_t>(added) * sizeof(int32_t));
    }
}

int32_t sample_find(const Sample* sample, int32_t value, int32_t start)
{
    if (!sample) {
        sample_error();
        return -1;
    }
    if (start >= sample->count || !sample->values) return -1;
    for (int32_t i = std::max(start, 0); i < sample->count; ++i)
        if (sample->values[i] == value) return i;
    return -1;
}

int32_t sample_match_count(const Sample* a, const Sample* b, int32_t offset)
{
    if (!a || !b) {
        sample_error();
        return 0;
    }
    // Offsets outside this range leave no overlap. With a count 5, b count 3 and offset -2, ai
    // starts at 0 and bi at 2, so only a[0] and b[2] are compared.
    if (int64_t{offset} < int64_t{1} - b->count || offset >= a->count || !a->values || !b->values)
        return 0;
    int64_t ai = offset < 0 ? 0 : offset;
    int64_t bi = offset < 0 ? -int64_t{offset} : 0;
    int32_t matches = 0;
    for (; ai < a->count && bi < b->count; ++ai, ++bi)
        if (a->values[ai] == b->values[bi]) ++matches;
    return matches;
}

int32_t sample_best_offset(const Sample* a, const Sample* b)
{
    if (!a || !b) {
        sample_error();
        return 0;
    }
    // best starts at -b count, outside the searched range. It changes only on a strictly higher
    // count, so ties keep the earliest offset.
    int32_t best = -b->count;
    int32_t best_matches = 0;
    for (int64_t offset = int64_t{1} - b->count; offset < a->count; ++offset) {
        const int32_t m = sample_match_count(a, b, static_cast<int32_t>(offset));
        if (m > best_matches) {
            best_matches = m;
            best = static_cast<int32_t>(offset);
        }
    }
    return best;
}

void sample_resample(Sample* sample, int32_t n)
{
    // n == count is rejected, so a call that succeeds always changes the count.
    if (!sample || n <= 0 || n == sample->count) return sample_error();
    const int32_t count = sample->count;
    int32_t* fresh = new_storage(n);
    if (!fresh) return sample_error();
    const int32_t* v = sample->values;
    if (count <= 0 || !v) {
        // Nothing to repeat: the new values stay 0.
    } else if (n > count) {
        // e starts at count - n, which is negative, and gains count per output; once it is
        // positive, n is taken off and source advances. With count 2 and n 4, the outputs are v0
        // v0 v1 v1.
        int64_t e = int64_t{count} - n;
        int32_t source = 0;
        for (int32_t j = 0; j < n; ++j) {
            if (e > 0) {
                e -= n;
                ++source;
            }
            fresh[j] = v[source];
            e += count;
        }
    } else {
        // The mirror walk: output j takes source index floor(j * count / n).
        int64_t e = 0;
        int32_t source = 0;
        for (int32_t j = 0; j < n; ++j) {
            fresh[j] = v[source];
            e += count;
            // With count 4 and n 2, e reaches 4 after output 0 and drops twice, so source is 2 and
            // output 1 is v[2].
            while (e >= n) {
                e -= n;
                ++source;
            }
        }
    }
    install(sample, fresh, n);
}
