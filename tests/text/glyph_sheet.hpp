#pragma once
// Test helpers shared by the text module's tests: an owned Image and a font
// whose glyph sheet tells, in every pixel, which code and cell place it is.
#include <cstdint>
#include <utility>

#include "image/image.hpp"
#include "text/font.hpp"

struct ImageOwner {
    Image* image;
    ImageOwner(int32_t width, int32_t height, uint32_t fill = 0) : image(image_new())
    {
        image_resize(image, width, height);
        for (int32_t i = 0; i < width * height; ++i) image->pixels[i] = fill;
    }
    ~ImageOwner()
    {
        if (image) image_destroy(&image);
    }
    Image* get() const { return image; }
    Image* release()
    {
        Image* i = image;
        image = nullptr;
        return i;
    }
};

// Sheet pixel of code c at (lx, ly) inside its cell: (c + 1) << 16 | ly << 8
// | (lx + 1), never 0, so every drawn pixel tells its code and place.
constexpr uint32_t sheet_value(int32_t code, int32_t lx, int32_t ly)
{
    return uint32_t(code + 1) << 16 | uint32_t(ly) << 8 | uint32_t(lx + 1);
}

// A font whose sheet holds `per_band` cells of w × h per band and `bands`
// bands, and extra_columns blank columns at the right.
struct TestFont {
    Font* font;
    TestFont(int32_t w, int32_t h, int32_t per_band, int32_t bands, int32_t extra_columns = 0)
        : font(font_new())
    {
        font->glyph_width = w;
        font->glyph_height = h;
        ImageOwner sheet(per_band * w + extra_columns, bands * h);
        for (int32_t band = 0; band < bands; ++band)
            for (int32_t i = 0; i < per_band; ++i)
                for (int32_t ly = 0; ly < h; ++ly)
                    for (int32_t lx = 0; lx < w; ++lx)
                        image_put_pixel(sheet.get(), i * w + lx, band * h + ly,
                                        sheet_value(band * per_band + i, lx, ly));
        font->glyphs = sheet.release();
    }
    ~TestFont() { font_destroy(&font); }
    Font* get() const { return font; }
};

// The code whose cell corner is drawn at (x, y) of the target, or -1.
inline int32_t code_at(const Image* target, int32_t x, int32_t y)
{
    uint32_t p = image_get_pixel(target, x, y);
    if (p == 0 || (p & 0xFFFF) != 1) return -1;
    return int32_t(p >> 16) - 1;
}
