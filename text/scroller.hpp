#pragma once
// Scroller: moves one line of text sideways through an Image pixel by pixel,
// for ever; after the last character comes the first again. Each frame the
// holder clears the target, calls scroller_draw, then scroller_step. The
// module prints nothing; a missing argument makes an operation do nothing.
#include <cstdint>
#include <type_traits>

#include "image/image.hpp"
#include "text/cursor.hpp"
#include "text/font.hpp"

// The text a new scroller shows (25 characters, ending in a space).
inline constexpr char DEFAULT_SCROLL_TEXT[] = "A scroll's default text. ";

struct Scroller {
    int32_t x;              // left edge of the line in the target
    int32_t y;              // top of the line in the target
    int32_t target_width;   // copied from the target by scroller_set_text
    int32_t target_height;  // copied from the target by scroller_set_text
    int32_t speed;          // pixels per step; positive moves the text left
    int32_t offset;         // pixels of the first visible character scrolled out
    const char* text;       // borrowed, NUL-terminated
    TextCursor* cursor;     // owned; index of the first visible character
    Font* font;             // the font drawn with (borrowed, or own_font)
    Image* target;          // borrowed, or null
    // Private: the font scroller_new made (6 × 6, no sheet, draws nothing).
    // The scroller frees it exactly once: when scroller_set_text installs a
    // different font, or else in scroller_destroy. Holders must not destroy it.
    Font* own_font;
};
static_assert(std::is_trivially_copyable_v<Scroller>);

// A new scroller: position (0, 0), no target (sizes 0), speed 1, offset 0,
// DEFAULT_SCROLL_TEXT with a cursor over it (length 25, step 1, position 0),
// and a font of its own. Null when memory runs out.
Scroller* scroller_new();
// Destroys the cursor and the scroller's own font if it still has it, frees
// the record and nulls *owner. The text, a font given by scroller_set_text
// and the target are not touched. A null address or *owner does nothing.
void scroller_destroy(Scroller** owner);
// With all four present (else nothing changes): a new cursor over the text
// (its length in bytes, step 1, position 0) replaces the old one; text, font
// and target are taken (borrowed); x = y = 0; target_width/height copied
// from the target. speed and offset are kept. The scroller's own font is
// released here when another font replaces it. If the new cursor cannot be
// made, or the text is longer than INT32_MAX bytes, nothing changes.
void scroller_set_text(Scroller* scroller, const char* text, Font* font, Image* target);
// Draws target_width div glyph_width + 1 characters from the cursor's
// position on, each as a signed 8-bit code, glyph_width apart from
// (x − offset, y); the cursor wraps, so a short text repeats. The cursor's
// position is kept; its step is left at 1. Does nothing when the scroller,
// text, cursor, font or target is missing, the text is empty or the font's
// glyph_width is below 1.
void scroller_draw(Scroller* scroller);
// offset += speed; whole glyph widths move the cursor. Afterwards offset
// lies in 0 … w − 1 after a forward move or a still step, and in 1 … w after
// a backward move (w = glyph_width; offset w shows the same picture as 0
// with the cursor one character on). Does nothing when the scroller, text,
// cursor or font is missing, the text is empty or glyph_width is below 1.
void scroller_step(Scroller* scroller);
