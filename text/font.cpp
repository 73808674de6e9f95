/*
 * Draws characters and hex numbers by finding each code's cell in a glyph sheet and blitting it to
 * the target. Every public draw first checks drawable, then goes through draw_cell, which computes
 * the sheet corner in 64 bits and skips cells whose coordinates leave the 32-bit range. String and
 * hex drawing move a 64-bit pen by glyph_width per character. Hex drawing turns each nibble into a
 * character code and draws it the same way as text.
 */
#include "text/font.hpp"

#include <cstdlib>

#include "image/blit.hpp"

namespace {

// The font can draw: present, with a sheet of some width and a real cell.
bool drawable(const Font* font)
{
    return font && font->glyphs && font->glyphs->width > 0 && font->glyph_width > 0 &&
           font->glyph_height > 0;
}

// Pen positions are kept in 64 bits; a cell whose corner lies beyond the
// 32-bit range is off every target and is skipped.
bool fits(int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

void draw_cell(const Font* font, int32_t code, int64_t x, int32_t y, Image* target)
{
    if (!fits(x)) return;
    // Example: code 65 with a cell width of 6 and a sheet width of 96 gives t = 390 and a source
    // corner of (6, 24).
    const int64_t t = int64_t(code) * font->glyph_width;
    const int64_t width = font->glyphs->width;
    const int64_t sx = t % width;
    const int64_t sy = (t / width) * font->glyph_height;
    if (!fits(sy)) return;  // far outside the sheet
    image_blit(font->glyphs, target, int32_t(sx), int32_t(sy), int32_t(x), y, font->glyph_width,
               font->glyph_height);
}

int32_t hex_digit_code(uint32_t d)
{
    // Nibbles 0–9 become codes 48–57, and nibbles 10–15 become codes 65–70.
    return int32_t(d <= 9 ? d + 48 : d + 55);
}

void draw_hex(const Font* font, uint32_t value, int digits, int64_t x, int32_t y, Image* target)
{
    for (int i = 0; i < digits; ++i) {
        // Takes the nibbles from the highest down: with 4 digits, i = 0 shifts by 12.
        const uint32_t d = (value >> (4 * (digits - 1 - i))) & 0xF;
        draw_cell(font, hex_digit_code(d), x + int64_t(i) * font->glyph_width, y, target);
    }
}

}  // namespace

Font* font_new()
{
    auto* font = static_cast<Font*>(std::calloc(1, sizeof(Font)));
    if (!font) return nullptr;
    font->glyph_width = 6;
    font->glyph_height = 6;
    return font;
}

void font_destroy(Font** owner)
{
    if (!owner || !*owner) return;
    if ((*owner)->glyphs) image_destroy(&(*owner)->glyphs);
    std::free(*owner);
    *owner = nullptr;
}

void font_draw_char(const Font* font, int32_t code, int32_t x, int32_t y, Image* target)
{
    if (!drawable(font)) return;
    draw_cell(font, code, x, y, target);
}

void font_draw_string(const Font* font, const char* text, int32_t x, int32_t y, Image* target)
{
    if (!drawable(font) || !text) return;
    int64_t pen = x;
    for (const char* p = text; *p != '\0' && *p != '\n'; ++p) {
        // The pen only grows, since glyph_width is positive, so once it passes the 32-bit range no
        // later character can fit.
        if (pen > INT32_MAX) return;  // everything further is off any target
        // The byte is read as signed, so bytes above 127 become negative codes.
        draw_cell(font, static_cast<int8_t>(*p), pen, y, target);
        pen += font->glyph_width;
    }
}

void font_draw_hex8(const Font* font, uint32_t value, int32_t x, int32_t y, Image* target)
{
    if (!drawable(font)) return;
    draw_hex(font, value & 0xFF, 2, x, y, target);
}

void font_draw_hex16(const Font* font, uint32_t value, int32_t x, int32_t y, Image* target)
{
    if (!drawable(font)) return;
    draw_hex(font, value & 0xFFFF, 4, x, y, target);
}

void font_draw_hex32(const Font* font, uint32_t value, int32_t x, int32_t y, Image* target)
{
    if (!drawable(font)) return;
    draw_hex(font, value, 8, x, y, target);
}
