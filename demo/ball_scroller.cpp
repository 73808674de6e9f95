#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "demo/demo.hpp"
#include "demo/effects.hpp"
#include "image/blit.hpp"

std::array<Image*, BALL_SIZE_COUNT> ball_sizes{};
Image* colour_strip = nullptr;

namespace {
// The ramps are written by nobody; the raster only reads them.
std::array<uint32_t, TEXT_BAR_COUNT> text_bar_colours = TEXT_BAR_COLOURS;
}  // namespace

Raster text_bars{TEXT_BAR_COUNT, 0, text_bar_colours.data()};

int32_t phase_x = 0, frequency_x = 51, amplitude_x = 8;
int32_t phase_y = 233, frequency_y = 47, amplitude_y = 8;
int32_t phase_s = 233, frequency_s = 47, amplitude_s = SCREEN_WIDTH / 40;
int32_t column_step = SCREEN_WIDTH * 3 / 80;
int32_t row_step = 0, strip_width = 0, strip_height = 0;

namespace {

constexpr int32_t sine(int32_t index)
{
    return sine_table[size_t(index & (SINE_LENGTH - 1))];
}

// Sizes the run from the frame, the cylinder and the scroller, makes the
// colour strip and scales one random ball picture to the 64 sizes.
bool prepare_run()
{
    strip_width = scroller->target_width;
    strip_height = scroller->target_height;
    column_step = frame->width * 3 / 80;
    row_step = (frame->height - cylinder->height - strip_height) / 8;
    amplitude_s = frame->width / 40;

    colour_strip = image_new();
    if (!colour_strip) return false;
    image_resize(colour_strip, scroller->target_width, scroller->target_height);

    Image* ball = load_ball(BALL_FILES[size_t(rand() % BALL_FILE_COUNT)]);
    bool complete = true;
    for (int32_t n = BALL_SIZE_COUNT - 1; n >= 0; --n) {
        ball_sizes[size_t(n)] = image_scale(ball, 2 * n + 2, 2 * n + 2);
        complete = complete && ball_sizes[size_t(n)];
    }
    image_destroy(&ball);
    return complete;
}

}  // namespace

void ball_scroller_end()
{
    for (Image*& ball : ball_sizes)
        if (ball) image_destroy(&ball);
    if (colour_strip) image_destroy(&colour_strip);
}

// The largest size index is amplitude s * 32766 / 65536 + width / 160 +
// amplitude s, about 7/160 of the width: the table of 64 sizes covers it.
static_assert(SCREEN_WIDTH / 80 + SCREEN_WIDTH / 160 + SCREEN_WIDTH / 40 < BALL_SIZE_COUNT);

void draw_text_balls()
{
    const int32_t middle = SCREEN_WIDTH / 160;
    const int32_t rows = std::min(strip_height, strip->height);
    const int32_t columns = std::min(strip_width, strip->width);
    for (int32_t r = 0; r < rows; ++r) {
        const uint32_t* row = strip->pixels + size_t(r) * size_t(strip->width);
        const int32_t y0 = r * row_step + 16;
        const int32_t wave_y = (sine(r * frequency_y + phase_y) * amplitude_y) >> 15;
        for (int32_t c = 0; c < columns; ++c) {
            if (!row[c]) continue;
            int32_t y = wave_y + y0;
            int32_t x = ((sine(c * frequency_x + phase_x) * amplitude_x) >> 15) + c * column_step;
            int32_t s = ((sine((c + r) * frequency_s + phase_s) * amplitude_s) >> 16) + middle +
                        amplitude_s;
            const Image* ball = ball_sizes[size_t(s)];
            image_blit(ball, frame, 0, 0, x, y, ball->width, ball->height);
        }
    }
}

void ball_scroller_start()
{
    if (!prepare_run()) {
        std::fprintf(stderr, "qirodemo: out of memory\n");
        std::exit(2);
    }
}

void ball_scroller_draw()
{
    drop_background_colour();
    raster_smooth(&background_bars, 2);
    raster_draw_rows(&background_bars, frame);
    raster_advance(&background_bars);
    raster_draw_columns(&text_bars, colour_strip);
    image_clear(strip);
    scroller_draw(scroller);
    scroller_step(scroller);
    mask_and(colour_strip, strip);
    image_blit(strip, frame, 0, 0, 0, 0, strip_width, strip_height);
    draw_text_balls();
    phase_x = wrap(phase_x + 8, SINE_LENGTH);
    phase_y = wrap(phase_y + 7, SINE_LENGTH);
    phase_s = wrap(phase_s + 7, SINE_LENGTH);
    blend_half(cylinder, frame, (frame->width - cylinder->width) / 2,
               frame->height - cylinder->height);
}

void ball_scroller_part()
{
    ball_scroller_start();
    for (int32_t n = 0; n < BALL_SCROLLER_FRAMES; ++n) {
        ball_scroller_draw();
        present_frame();
        sound_step();
        if (poll_keys()) break;
    }
    ball_scroller_end();
}
