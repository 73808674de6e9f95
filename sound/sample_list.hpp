#pragma once
// A growable array of references to Samples, kept in order. The list never
// owns the Samples: destroying it frees only the list. Entries may be null.
//
// The array is allocated zero-filled to an exact size and only grows, by
// doubling (2, 4, 8, ...); a new array is fully copied before it replaces the
// old one. Every operation rejects a null list; rejections are silent, leave
// the list unchanged and return 0, -1, null or nothing.
//
// The list has no lock; the audio output keeps its play queue safe.
#include <cstdint>
#include <type_traits>

#include "sound/sample.hpp"

struct SampleList {
    Sample** entries;  // owned array of capacity references; 0 .. count - 1 in use
    int32_t capacity;
    int32_t count;
};
static_assert(std::is_trivially_copyable_v<SampleList>);

// Silent error hook, called at every rejected call.
void sample_list_error();

// A new empty list of capacity 2, or null when memory runs out.
SampleList* sample_list_new();
// Frees the array and the record and nulls *owner; the Samples are untouched.
// A null address or a null *owner does nothing.
void sample_list_destroy(SampleList** owner);
// Doubles the capacity (a list of capacity 0 gets 2). 1 on success; 0 when
// the allocation fails or the capacity would pass the 32-bit range, leaving
// the list as it was.
int sample_list_grow(SampleList* list);
// Appends sample (which may be null) at the end, growing first when full.
// When the growth fails the entry is dropped silently.
void sample_list_append(SampleList* list, Sample* sample);
// The entry at index, or null outside 0 .. count - 1.
Sample* sample_list_get(const SampleList* list, int32_t index);
// Removes the entry at index (0 .. count - 1); later entries move down and
// the vacated last entry becomes null.
void sample_list_remove(SampleList* list, int32_t index);
// Inserts at index, 0 <= index <= count (count appends). A failed growth
// drops the entry silently.
void sample_list_insert(SampleList* list, Sample* sample, int32_t index);
// Replaces the entry at index, 0 <= index < count; else nothing.
void sample_list_set(SampleList* list, Sample* sample, int32_t index);
// The lowest index holding the same reference as sample; -1 for a null sample
// (even when the list holds null entries) or when absent.
int32_t sample_list_find(const SampleList* list, const Sample* sample);
// Takes the last entry off and returns it (the array slot is not cleared);
// null for an empty list.
Sample* sample_list_pop(SampleList* list);
// A new list holding the same references in order; null when memory runs out.
SampleList* sample_list_copy(const SampleList* list);
// A new list of entries from .. to - 1; null when from >= to, from < 0,
// to > count or memory runs out.
SampleList* sample_list_copy_range(const SampleList* list, int32_t from, int32_t to);
// Removes entries from .. to - 1; rejected when from >= to, from < 0 or
// to > count. Slots beyond the new count are left as they were.
void sample_list_erase_range(SampleList* list, int32_t from, int32_t to);
// Inserts source's entries from .. to - 1 into destination at index at.
// Rejected when either list is missing, from >= to, from < 0,
// to > source count, at < 0, at > destination count, or growth fails.
void sample_list_insert_range(const SampleList* source, SampleList* destination, int32_t from,
                              int32_t to, int32_t at);
// 1 when both hold the same references in the same order (or are the same
// list, both null included); 0 when exactly one is null or they differ.
int sample_list_equal(const SampleList* a, const SampleList* b);
// The list has no text form: both always give null.
char* sample_list_to_text(const SampleList* list);
SampleList* sample_list_from_text(const char* text);
