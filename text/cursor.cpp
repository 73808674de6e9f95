/*
 * Keeps a position that moves by step and wraps within 0 to length − 1, plus one saved position
 * that can be restored. cursor_new gives length 16 and step 1, and calloc leaves position and
 * saved_position 0.
 */
#include "text/cursor.hpp"

#include <cstdlib>

TextCursor* cursor_new()
{
    auto* cursor = static_cast<TextCursor*>(std::calloc(1, sizeof(TextCursor)));
    if (!cursor) return nullptr;
    cursor->length = 16;
    cursor->step = 1;
    return cursor;
}

void cursor_destroy(TextCursor** owner)
{
    if (!owner || !*owner) return;
    std::free(*owner);
    *owner = nullptr;
}

void cursor_init(TextCursor* cursor, int32_t length, int32_t step)
{
    if (!cursor) return;
    cursor->length = length;
    cursor->step = step;
    cursor->position = 0;
}

void cursor_advance(TextCursor* cursor)
{
    // A length of 0 or below would make the modulo invalid, so the call does nothing.
    if (!cursor || cursor->length <= 0) return;
    // The same result as subtracting or adding length until in range, in
    // 64 bits so that position + step cannot overflow.
    int64_t p = (int64_t(cursor->position) + cursor->step) % cursor->length;
    // % keeps the sign of the dividend. For position 0, step −1 and length 12, p is −1 and becomes
    // 11.
    if (p < 0) p += cursor->length;
    cursor->position = int32_t(p);
}

void cursor_save(TextCursor* cursor)
{
    if (cursor) cursor->saved_position = cursor->position;
}

void cursor_restore(TextCursor* cursor)
{
    if (cursor) cursor->position = cursor->saved_position;
}

void cursor_set_position(TextCursor* cursor, int32_t value)
{
    if (!cursor || cursor->length <= 0) return;
    cursor->position = value % cursor->length;
}
