#pragma once
// Fixed-cell bitmap font: every character is one glyph_width × glyph_height
// cell of the glyph sheet, copied into the target with image_blit, so sheet
// pixels of value 0 are transparent and every other pixel keeps its own
// colour. The module prints nothing of its own.
//
// Cell of code c: t = c × glyph_width (64-bit), W = sheet width; the cell's
// corner is (t mod W, (t div W) × glyph_height), truncating toward zero, so a
// negative code lies left of or above the sheet and draws nothing, and a code
// past the sheet's last band draws nothing. A cell reaching past the sheet's
// right edge is clipped there; it does not continue in the next band.
#include <cstdint>
#include <type_traits>

#include "image/image.hpp"

struct Font {
    int32_t glyph_width;   // cell width and the advance between characters
    int32_t glyph_height;  // cell height
    Image* glyphs;         // owned glyph sheet, or null
};
static_assert(std::is_trivially_copyable_v<Font>);

// A new font with 6 × 6 cells and no sheet; null when memory runs out.
Font* font_new();
// Destroys the sheet (if any) with image_destroy, frees the font and nulls
// *owner. A null address or a null *owner does nothing.
void font_destroy(Font** owner);

// All drawing below does nothing for a null font, a font without a sheet, a
// sheet of width 0, or a cell width or height of 0 or less. A null target is
// reported by image_blit ("IMG error\n"). Cells are clipped to the target.

// Draws the cell of code with its top-left corner at (x, y).
void font_draw_char(const Font* font, int32_t code, int32_t x, int32_t y, Image* target);
// Draws the bytes of text, as signed 8-bit codes, glyph_width apart from
// (x, y) on, up to the first newline (not drawn) or the end; no wrapping. A
// null text draws nothing.
void font_draw_string(const Font* font, const char* text, int32_t x, int32_t y, Image* target);
// The low byte as two upper-case hex digits ("0"–"9", "A"–"F"), high first.
void font_draw_hex8(const Font* font, uint32_t value, int32_t x, int32_t y, Image* target);
// The low 16 bits as four hex digits: high byte at x, low byte at x + 2w.
void font_draw_hex16(const Font* font, uint32_t value, int32_t x, int32_t y, Image* target);
// All 32 bits as eight hex digits: high half at x, low half at x + 4w.
void font_draw_hex32(const Font* font, uint32_t value, int32_t x, int32_t y, Image* target);
