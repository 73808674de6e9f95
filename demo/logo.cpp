#include <algorithm>
#include <cstdlib>

#include "demo/demo.hpp"
#include "demo/pixel_lanes.hpp"
#include "image/blit.hpp"

int32_t logo_colour_index = 0;
int32_t logo_calm_turn = 0;
// The middle of the places the logo jitters over.
int32_t logo_calm_x = 7, logo_calm_y = 11;

void draw_scope(const Sample* sample)
{
    const int32_t h = frame->height >> 1;
    const int32_t w = frame->width;
    if (!sample) {
        image_put_pixel(frame, w >> 1, h, 0x00FF00);
        return;
    }
    const uint32_t drawn = (uint32_t(rand()) & 0xFFFFFF) | 0x808080;
    const uint32_t colour = calm_mode ? LOGO_CALM_TRACE_COLOUR : drawn;
    const int64_t count = sample->count;
    if (count <= 0) return;
    const int32_t* values = sample->values;
    uint32_t* pixels = frame->pixels;
    if (!pixels) {
        image_error();
        return;
    }
    const int32_t height = frame->height;
    for (int32_t x = 0; x < w; ++x) {
        // The position moves on while the sound plays; read it afresh for
        // every column, as the trace follows what is being heard.
        const int64_t p = audio ? audio_output_position(audio) : 0;
        // (x + p) mod count, without the division while the index is in range.
        int64_t i = int64_t(x) + p;
        if (i < 0 || i >= count) i %= count;
        const int32_t value = i >= 0 && values ? values[i] : 0;
        const int32_t y = (value >> 4) + h;
        if (y >= 0 && y < height) pixels[size_t(y) * size_t(w) + size_t(x)] = colour;
    }
}

namespace {

// The logo pixel s, its white in colour, over the frame pixel d: half of each
// where s is not 0, d where it is; then darkened.
inline __attribute__((always_inline)) void blend_darken_span(const uint32_t* s, uint32_t* d,
                                                             size_t n, uint32_t colour,
                                                             const PixelLaneBytes& steps,
                                                             uint32_t step)
{
    size_t i = 0;
    for (; i + PIXEL_LANES <= n; i += PIXEL_LANES) {
        PixelLanes source, under;
        load_lanes(source, s + i);
        load_lanes(under, d + i);
        source = source == 0xFFFFFFu ? colour : source;
        const PixelLanes mix = ((source >> 1) & 0x7F7F7Fu) + ((under >> 1) & 0x7F7F7Fu);
        PixelLanes p = source != 0u ? mix : under;
        darken_in_place(p, steps);
        store_lanes(d + i, p);
    }
    for (; i < n; ++i) {
        uint32_t source = s[i] == 0xFFFFFFu ? colour : s[i];
        uint32_t p = source != 0 ? ((source >> 1) & 0x7F7F7Fu) + ((d[i] >> 1) & 0x7F7F7Fu) : d[i];
        d[i] = darkened(p, step);
    }
}

// One frame of the logo's drawing in one trip through the frame: the same
// pixels as copying the logo, replacing its white (0xFFFFFF) by colour,
// blend_half of it over the frame at (x, y) and darken(frame, step), row by
// row.
IMAGE_PIXEL_LOOP void blend_logo_and_darken(uint32_t colour, int32_t x, int32_t y, uint8_t step)
{
    if (!logo || !logo->pixels || !frame || !frame->pixels) {
        image_error();
        return;
    }
    PixelLaneBytes steps;
    darken_steps(steps, step);
    // The logo's overlap with the frame, the same for a blend as for a blit.
    BlitRect r{0, 0, x, y, logo->width, logo->height};
    const bool overlap = image_blit_clip(r, logo->width, logo->height, frame->width, frame->height);
    const size_t width = size_t(std::max(frame->width, 0));
    for (int32_t row = 0; row < frame->height; ++row) {
        uint32_t* d = frame->pixels + size_t(row) * width;
        if (!overlap || row < r.dy || row >= r.dy + r.h) {
            darken_span(d, width, steps, step);
            continue;
        }
        const uint32_t* s =
            logo->pixels + size_t(r.sy + row - r.dy) * size_t(logo->width) + size_t(r.sx);
        const size_t left = size_t(r.dx), middle = size_t(r.w);
        darken_span(d, left, steps, step);
        blend_darken_span(s, d + left, middle, colour, steps, step);
        darken_span(d + left + middle, width - left - middle, steps, step);
    }
}

}  // namespace

// The part draws the logo straight from the picture, recolouring on the way:
// nothing to make at its start or to release at its end.
void logo_start()
{
}

void logo_draw()
{
    uint32_t colour = LOGO_COLOURS[size_t(logo_colour_index)];
    logo_colour_index = (logo_colour_index + 1) % LOGO_COLOUR_COUNT;
    int32_t y = (rand() % 15) + 4;
    int32_t x = rand() % 15;
    if (calm_mode) {
        // The same random numbers drawn, used gently.
        colour = LOGO_COLOURS[size_t(logo_calm_turn / LOGO_CALM_FRAMES_PER_COLOUR)];
        logo_calm_turn = (logo_calm_turn + 1) % (LOGO_COLOUR_COUNT * LOGO_CALM_FRAMES_PER_COLOUR);
        logo_calm_x += (x > logo_calm_x) - (x < logo_calm_x);
        logo_calm_y += (y > logo_calm_y) - (y < logo_calm_y);
        x = logo_calm_x;
        y = logo_calm_y;
    }
    blend_logo_and_darken(colour, x, y, 8);
}

void logo_end()
{
}

void logo_part()
{
    logo_start();
    for (int32_t counter = LOGO_FRAMES - 1; counter >= 0; --counter) {
        sound_step();
        logo_draw();
        present_frame();
        draw_scope(master);
        if (poll_keys()) break;
    }
    logo_end();
}
