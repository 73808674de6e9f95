#include "text/scroller.hpp"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t DEFAULT_TEXT_LENGTH = int32_t(sizeof(DEFAULT_SCROLL_TEXT) - 1);

// What draw and step need: the pieces present, a non-empty text and a
// glyph width of at least 1.
bool can_move(const Scroller* s)
{
    return s && s->text && s->cursor && s->font && s->text[0] != '\0' && s->cursor->length > 0 &&
           s->font->glyph_width >= 1;
}

// Moves the cursor by `characters` (any 64-bit count) in one advance. A
// count outside the 32-bit range is first reduced modulo the length, which
// lands on the same position.
void move_cursor(TextCursor* cursor, int64_t characters)
{
    if (characters < INT32_MIN || characters > INT32_MAX) characters %= cursor->length;
    cursor->step = int32_t(characters);
    cursor_advance(cursor);
}

}  // namespace

Scroller* scroller_new()
{
    auto* s = static_cast<Scroller*>(std::calloc(1, sizeof(Scroller)));
    if (!s) return nullptr;
    s->cursor = cursor_new();
    s->own_font = font_new();
    if (!s->cursor || !s->own_font) {
        cursor_destroy(&s->cursor);
        font_destroy(&s->own_font);
        std::free(s);
        return nullptr;
    }
    cursor_init(s->cursor, DEFAULT_TEXT_LENGTH, 1);
    s->speed = 1;
    s->text = DEFAULT_SCROLL_TEXT;
    s->font = s->own_font;
    return s;
}

void scroller_destroy(Scroller** owner)
{
    if (!owner || !*owner) return;
    Scroller* s = *owner;
    cursor_destroy(&s->cursor);
    font_destroy(&s->own_font);
    std::free(s);
    *owner = nullptr;
}

void scroller_set_text(Scroller* s, const char* text, Font* font, Image* target)
{
    if (!s || !text || !font || !target) return;
    const size_t length = std::strlen(text);
    if (length > size_t(INT32_MAX)) return;
    TextCursor* cursor = cursor_new();
    if (!cursor) return;
    cursor_init(cursor, int32_t(length), 1);
    cursor_destroy(&s->cursor);
    s->cursor = cursor;
    s->text = text;
    if (s->own_font && s->own_font != font) font_destroy(&s->own_font);
    s->font = font;
    s->target = target;
    s->x = 0;
    s->y = 0;
    s->target_width = target->width;
    s->target_height = target->height;
}

void scroller_draw(Scroller* s)
{
    if (!can_move(s) || !s->target) return;
    TextCursor* cursor = s->cursor;
    const int32_t w = s->font->glyph_width;
    const int32_t cells = s->target_width / w + 1;
    cursor_save(cursor);
    cursor->step = 1;
    int64_t pen = int64_t(s->x) - s->offset;
    for (int32_t i = 0; i < cells; ++i, pen += w) {
        const int32_t p = cursor->position;
        // Cells off the 32-bit range, or a position the holder put out of
        // range, draw nothing but still take their place.
        if (p >= 0 && p < cursor->length && pen >= INT32_MIN && pen <= INT32_MAX)
            font_draw_char(s->font, static_cast<int8_t>(s->text[p]), int32_t(pen), s->y, s->target);
        cursor_advance(cursor);
    }
    cursor_restore(cursor);
}

void scroller_step(Scroller* s)
{
    if (!can_move(s)) return;
    const int64_t w = s->font->glyph_width;
    int64_t offset = int64_t(s->offset) + s->speed;
    if (offset >= w) {
        move_cursor(s->cursor, offset / w);
        offset %= w;
    } else if (offset < 0) {
        offset -= w;
        move_cursor(s->cursor, offset / w);  // truncates toward zero: -1 or less
        offset = offset % w + w;             // 1 … w
    }
    s->offset = int32_t(offset);
}
