#include <cstdio>
#include <cstdlib>

#include "demo/demo.hpp"
#include "demo/effects.hpp"

int32_t logo_colour_index = 0;

void draw_scope(const Sample* sample)
{
    const int32_t h = frame->height >> 1;
    const int32_t w = frame->width;
    if (!sample) {
        image_put_pixel(frame, w >> 1, h, 0x00FF00);
        return;
    }
    const uint32_t colour = (uint32_t(rand()) & 0xFFFFFF) | 0x808080;
    if (sample->count <= 0) return;
    for (int32_t x = 0; x < w; ++x) {
        // The position moves on while the sound plays; read it afresh for
        // every column, as the trace follows what is being heard.
        int32_t p = audio ? audio_output_position(audio) : 0;
        int32_t i = int32_t((int64_t(x) + p) % sample->count);
        int32_t y = (sample_get(sample, i) >> 4) + h;
        image_put_pixel(frame, x, y, colour);
    }
}

namespace {
Image* work = nullptr;  // the logo, coloured anew every frame
}  // namespace

namespace {

// Undoes the last frame's colouring and paints the white in this frame's
// colour: the same as image_copy then replace_colour, in one pass.
IMAGE_PIXEL_LOOP void recolour_logo(uint32_t colour)
{
    const size_t n = size_t(logo->width) * size_t(logo->height);
    const uint32_t* from = logo->pixels;
    uint32_t* to = work->pixels;
    for (size_t i = 0; i < n; ++i) to[i] = from[i] == 0xFFFFFF ? colour : from[i];
}

}  // namespace

void logo_start()
{
    work = image_duplicate(logo);
    if (!work) {
        std::fprintf(stderr, "qirodemo: out of memory\n");
        std::exit(2);
    }
}

void logo_draw()
{
    recolour_logo(LOGO_COLOURS[size_t(logo_colour_index)]);
    logo_colour_index = (logo_colour_index + 1) % LOGO_COLOUR_COUNT;
    int32_t y = (rand() % 15) + 4;
    int32_t x = rand() % 15;
    blend_half(work, frame, x, y);
    darken(frame, 8);
}

void logo_end()
{
    image_destroy(&work);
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
