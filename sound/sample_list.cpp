/*
 * Implements the SampleList operations. Each changing call checks its arguments first, then grows
 * the array through sample_list_grow (directly or through grow_to) before it shifts entries, and
 * only then writes. A rejected call, or one whose growth fails, therefore leaves count and the
 * held references as they were. Copies are a fresh sample_list_new list, grown to size and then
 * filled by appending. Equality compares references, never Sample contents.
 */
#include "sound/sample_list.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Grows until at least `needed` entries fit; false when a growth fails.
bool grow_to(SampleList* list, int64_t needed)
{
    // Loops because one doubling may not be enough, e.g. capacity 2 and needed 7 go 2 → 4 → 8. A
    // failure midway keeps the capacity already reached.
    while (list->capacity < needed)
        if (!sample_list_grow(list)) return false;
    return true;
}

}  // namespace

void sample_list_error()
{
}

SampleList* sample_list_new()
{
    // calloc zero-fills, so entries, count and capacity start null and 0 until they are set below.
    auto* list = static_cast<SampleList*>(std::calloc(1, sizeof(SampleList)));
    if (!list) return nullptr;
    list->entries = static_cast<Sample**>(std::calloc(2, sizeof(Sample*)));
    if (!list->entries) {
        std::free(list);
        return nullptr;
    }
    list->capacity = 2;
    list->count = 0;
    return list;
}

void sample_list_destroy(SampleList** owner)
{
    if (!owner || !*owner) return sample_list_error();
    SampleList* list = *owner;
    std::free(list->entries);
    list->entries = nullptr;
    list->count = 0;
    list->capacity = 0;
    std::free(list);
    *owner = nullptr;
}

int sample_list_grow(SampleList* list)
{
    if (!list) {
        sample_list_error();
        return 0;
    }
    // Doubling any capacity above INT32_MAX / 2 would pass INT32_MAX. Starting from 2, the largest
    // capacity reached is 2^30, whose doubling is refused.
    if (list->capacity > INT32_MAX / 2) {
        sample_list_error();
        return 0;
    }
    // A capacity of 0 or below, as after the fields are reset, starts again at 2.
    const int32_t grown = list->capacity <= 0 ? 2 : 2 * list->capacity;
    auto* fresh = static_cast<Sample**>(std::calloc(static_cast<size_t>(grown), sizeof(Sample*)));
    if (!fresh) {
        sample_list_error();
        return 0;
    }
    // Only the count entries in use are copied; the new array's slots past them stay null from
    // calloc.
    if (list->count > 0)
        std::memcpy(fresh, list->entries, static_cast<size_t>(list->count) * sizeof(Sample*));
    std::free(list->entries);
    list->entries = fresh;
    list->capacity = grown;
    return 1;
}

void sample_list_append(SampleList* list, Sample* sample)
{
    if (!list) return sample_list_error();
    // Growth is tried only when the array is full; if it fails, the entry is dropped and count is
    // unchanged.
    if (list->count >= list->capacity && !sample_list_grow(list)) return;
    list->entries[list->count] = sample;
    list->count++;
}

Sample* sample_list_get(const SampleList* list, int32_t index)
{
    if (!list || index < 0 || index >= list->count) {
        sample_list_error();
        return nullptr;
    }
    return list->entries[index];
}

void sample_list_remove(SampleList* list, int32_t index)
{
    if (!list || index < 0 || index >= list->count) return sample_list_error();
    Sample** e = list->entries;
    // Shifts later entries down one place. For index count - 1 the loop does not run, and only the
    // last slot is nulled.
    for (int32_t i = index; i + 1 < list->count; ++i) e[i] = e[i + 1];
    e[list->count - 1] = nullptr;
    list->count--;
}

void sample_list_insert(SampleList* list, Sample* sample, int32_t index)
{
    if (!list || index < 0 || index > list->count) return sample_list_error();
    if (!grow_to(list, int64_t{list->count} + 1)) return;
    Sample** e = list->entries;
    // Moves from the top down so each entry is copied before it is overwritten, e.g. count 3,
    // index 1: e[3] = e[2], then e[2] = e[1].
    for (int32_t i = list->count; i > index; --i) e[i] = e[i - 1];
    e[index] = sample;
    list->count++;
}

void sample_list_set(SampleList* list, Sample* sample, int32_t index)
{
    if (!list || index < 0 || index >= list->count) return sample_list_error();
    list->entries[index] = sample;
}

int32_t sample_list_find(const SampleList* list, const Sample* sample)
{
    if (!list || !sample) {
        sample_list_error();
        return -1;
    }
    for (int32_t i = 0; i < list->count; ++i)
        if (list->entries[i] == sample) return i;
    return -1;
}

Sample* sample_list_pop(SampleList* list)
{
    if (!list || list->count <= 0) {
        sample_list_error();
        return nullptr;
    }
    // The slot keeps its reference until a later append or insert overwrites it.
    list->count--;
    return list->entries[list->count];
}

SampleList* sample_list_copy(const SampleList* list)
{
    if (!list) {
        sample_list_error();
        return nullptr;
    }
    // An empty source would be refused by copy_range (from 0 >= to 0), so a fresh empty list is
    // returned instead.
    if (list->count <= 0) return sample_list_new();
    return sample_list_copy_range(list, 0, list->count);
}

SampleList* sample_list_copy_range(const SampleList* list, int32_t from, int32_t to)
{
    if (!list || from >= to || from < 0 || to > list->count) {
        sample_list_error();
        return nullptr;
    }
    SampleList* copy = sample_list_new();
    if (!copy) return nullptr;
    // Sizing before the copy means the appends below never grow; e.g. 5 entries grow the copy
    // once, 2 → 4 → 8.
    if (!grow_to(copy, int64_t{to} - from)) {
        sample_list_destroy(&copy);
        return nullptr;
    }
    for (int32_t i = from; i < to; ++i) sample_list_append(copy, list->entries[i]);
    return copy;
}

void sample_list_erase_range(SampleList* list, int32_t from, int32_t to)
{
    if (!list || from >= to || from < 0 || to > list->count) return sample_list_error();
    Sample** e = list->entries;
    const int32_t n = to - from;
    // Closes the gap by moving the tail down n places, e.g. count 6, from 1, to 3: e[1] = e[3],
    // e[2] = e[4], e[3] = e[5], and count becomes 4.
    for (int32_t i = to; i < list->count; ++i) e[i - n] = e[i];
    list->count -= n;
}

void sample_list_insert_range(const SampleList* source, SampleList* destination, int32_t from,
                              int32_t to, int32_t at)
{
    if (!source || !destination || from >= to || from < 0 || to > source->count || at < 0 ||
        at > destination->count)
        return sample_list_error();
    const int32_t n = to - from;
    // The sum is taken in 64 bits; a growth failure is rejected before any entry has moved.
    if (!grow_to(destination, int64_t{destination->count} + n)) return sample_list_error();
    Sample** d = destination->entries;
    // Moves destination entries at `at` and after up n places, from the top down, so the gap at ..
    // at + n - 1 opens without losing any entry.
    for (int32_t i = destination->count - 1; i >= at; --i) d[i + n] = d[i];
    // Read source only now: when it is the destination, growth may have
    // replaced the array.
    Sample* const* s = source->entries;
    for (int32_t k = n - 1; k >= 0; --k) d[at + k] = s[from + k];
    destination->count += n;
}

int sample_list_equal(const SampleList* a, const SampleList* b)
{
    // The same pointer, both null included, counts as equal before the null checks run.
    if (a == b) return 1;
    if (!a || !b) return 0;
    if (a->count != b->count) return 0;
    for (int32_t i = 0; i < a->count; ++i)
        if (a->entries[i] != b->entries[i]) return 0;
    return 1;
}

char* sample_list_to_text(const SampleList* list)
{
    // Always gives null; the error hook is called only for a null list.
    if (!list) sample_list_error();
    return nullptr;
}

SampleList* sample_list_from_text(const char* text)
{
    if (!text) sample_list_error();
    return nullptr;
}
