#pragma once
// Text cursor: an index that runs through 0 … length − 1 in steps of any
// size and sign, wrapping at both ends, with one saved copy. Every operation
// given a null cursor does nothing; the module prints nothing.
#include <cstdint>
#include <type_traits>

struct TextCursor {
    int32_t length;          // number of positions
    int32_t step;            // added by each advance; any sign and size
    int32_t position;        // current index
    int32_t saved_position;  // kept by the last save
};
static_assert(std::is_trivially_copyable_v<TextCursor>);

// A new cursor: length 16, step 1, position 0, saved position 0; null when
// memory runs out.
TextCursor* cursor_new();
// Frees the cursor and nulls *owner; a null address or null *owner does
// nothing.
void cursor_destroy(TextCursor** owner);
// Sets length and step and puts the position to 0; the saved position stays.
void cursor_init(TextCursor* cursor, int32_t length, int32_t step);
// position := (position + step) mod length, the true modulo into
// 0 … length − 1, computed at once (no overflow, no loop) for any step.
// A length of 0 or less leaves the position alone.
void cursor_advance(TextCursor* cursor);
// saved_position := position.
void cursor_save(TextCursor* cursor);
// position := saved_position.
void cursor_restore(TextCursor* cursor);
// position := value rem length by truncating division, so a negative value
// gives a position of 0 or below, which the next advance brings into range.
// A length of 0 or less leaves the position alone.
void cursor_set_position(TextCursor* cursor, int32_t value);
