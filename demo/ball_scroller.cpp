#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/demo.hpp"
#include "demo/effects.hpp"
#include "demo/pixel_lanes.hpp"
#include "display/report.hpp"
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

// Each ball size again with its rows widened to a whole number of pixel
// vectors by transparent pixels, and for each column of vectors the rows
// from the first to the last that hold any of the ball: a ball that lies
// wholly within the frame's width is then drawn a vector at a time, column
// of vectors by column, with no pixels left over and without most of the
// transparent corners.
struct PaddedBall {
    Image* image;
    // Per vector column four rows: the first with a pixel other than 0, the
    // first and one past the last of a run of rows whose eight pixels are all
    // other than 0 (copied without looking at the frame), and one past the
    // last row with a pixel other than 0.
    int32_t* spans;
};
std::array<PaddedBall, BALL_SIZE_COUNT> padded_balls{};

// This frame's balls in drawing order, found once for both the rows they
// cover and their drawing: room for one per strip pixel.
struct TextBall {
    int32_t size, x, y;
};
TextBall* text_balls = nullptr;
size_t text_ball_count = 0;

void destroy_padded(PaddedBall& ball)
{
    if (ball.image) image_destroy(&ball.image);
    std::free(ball.spans);
    ball.spans = nullptr;
}

bool make_padded(const Image* ball, PaddedBall& padded)
{
    const int32_t lanes = int32_t(PIXEL_LANES);
    const int32_t width = (ball->width + lanes - 1) / lanes * lanes;
    const int32_t vectors = width / lanes;
    padded.image = image_new();
    if (!padded.image) return false;
    image_resize(padded.image, width, ball->height);
    if (padded.image->width != width || padded.image->height != ball->height) {  // reported
        destroy_padded(padded);
        return false;
    }
    padded.spans = static_cast<int32_t*>(std::calloc(size_t(vectors) * 4 + 1, sizeof(int32_t)));
    if (!padded.spans) {
        destroy_padded(padded);
        return false;
    }
    for (int32_t y = 0; y < ball->height; ++y)
        std::memcpy(padded.image->pixels + size_t(y) * size_t(width),
                    ball->pixels + size_t(y) * size_t(ball->width),
                    size_t(ball->width) * sizeof(uint32_t));
    for (int32_t v = 0; v < vectors; ++v) {
        int32_t first = ball->height, last = -1, solid_first = 0, solid_end = 0;
        for (int32_t y = 0, run = 0; y < ball->height; ++y) {
            int32_t lit = 0;
            for (int32_t x = v * lanes; x < (v + 1) * lanes; ++x)
                lit += padded.image->pixels[size_t(y) * size_t(width) + size_t(x)] != 0;
            if (lit > 0) {
                first = std::min(first, y);
                last = y;
            }
            // The longest run of wholly lit rows.
            run = lit == lanes ? run + 1 : 0;
            if (run > solid_end - solid_first) {
                solid_first = y + 1 - run;
                solid_end = y + 1;
            }
        }
        // An empty column gets empty spans (all four rows 0).
        int32_t* span = padded.spans + 4 * v;
        span[0] = last < 0 ? 0 : first;
        span[1] = last < 0 ? 0 : (solid_end > solid_first ? solid_first : first);
        span[2] = last < 0 ? 0 : (solid_end > solid_first ? solid_end : first);
        span[3] = last < 0 ? 0 : last + 1;
    }
    return true;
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
    for (size_t n = 0; n < BALL_SIZE_COUNT && complete; ++n)
        complete = make_padded(ball_sizes[n], padded_balls[n]);
    image_destroy(&ball);
    const size_t strip_pixels =
        size_t(std::max(strip_width, 1)) * size_t(std::max(strip_height, 1));
    text_balls = static_cast<TextBall*>(std::calloc(strip_pixels, sizeof(TextBall)));
    return complete && text_balls;
}

}  // namespace

void ball_scroller_end()
{
    for (Image*& ball : ball_sizes)
        if (ball) image_destroy(&ball);
    for (PaddedBall& ball : padded_balls) destroy_padded(ball);
    if (colour_strip) image_destroy(&colour_strip);
    std::free(text_balls);
    text_balls = nullptr;
}

// The largest size index is amplitude s * 32766 / 65536 + width / 160 +
// amplitude s, about 7/160 of the width: the table of 64 sizes covers it.
static_assert(SCREEN_WIDTH / 80 + SCREEN_WIDTH / 160 + SCREEN_WIDTH / 40 < BALL_SIZE_COUNT);

namespace {

// Draws the vectors of one row from s over d: a transparent pixel (also one
// of the padding) writes back the frame pixel under it.
inline __attribute__((always_inline)) void draw_vectors(const uint32_t* s, uint32_t* d, size_t from,
                                                        size_t to)
{
    for (size_t i = from; i < to; i += PIXEL_LANES) {
        PixelLanes source, under;
        load_lanes(source, s + i);
        load_lanes(under, d + i);
        const PixelLanes out = source != 0u ? source : under;
        store_lanes(d + i, out);
    }
}

// image_blit of a whole ball to (x, y) of the frame, clipped to it: the frame
// ends the same. A ball whose padded rows lie within the frame's width is
// drawn a vector at a time, a column of vectors after the other, over the
// rows that hold it (within one ball the order does not matter: each pixel is
// written once); one cut by the left or right edge row by row over its
// visible columns.
IMAGE_PIXEL_LOOP void draw_ball(size_t size, int32_t x, int32_t y)
{
    const Image* ball = ball_sizes[size];
    const PaddedBall& padded = padded_balls[size];
    if (!frame->pixels) {
        image_error();
        return;
    }
    const size_t stride = size_t(frame->width), width = size_t(padded.image->width);
    if (x >= 0 && int64_t(x) + padded.image->width <= frame->width) {
        const int32_t top = std::max(0, -y);
        const int32_t bottom = int32_t(std::min<int64_t>(ball->height, int64_t(frame->height) - y));
        if (top >= bottom) return;
        // Locals, so that the stores into the frame do not make the compiler
        // fetch the pointers again for every row.
        const uint32_t* source = padded.image->pixels;
        uint32_t* corner = frame->pixels + size_t(x);
        for (size_t v = 0; v < width / PIXEL_LANES; ++v) {
            const int32_t* span = padded.spans + 4 * v;
            const uint32_t* s = source + v * PIXEL_LANES;
            uint32_t* d = corner + v * PIXEL_LANES;
            // Rows top … bottom − 1 of the ball are within the frame: lit
            // rows above the solid run, the run, lit rows below it.
            const int32_t edges[4] = {
                std::clamp(span[0], top, bottom), std::clamp(span[1], top, bottom),
                std::clamp(span[2], top, bottom), std::clamp(span[3], top, bottom)};
            for (int32_t j = edges[0]; j < edges[1]; ++j)
                draw_vectors(s + size_t(j) * width, d + size_t(int64_t(y) + j) * stride, 0,
                             PIXEL_LANES);
            for (int32_t j = edges[1]; j < edges[2]; ++j) {
                PixelLanes lanes;
                load_lanes(lanes, s + size_t(j) * width);
                store_lanes(d + size_t(int64_t(y) + j) * stride, lanes);
            }
            for (int32_t j = edges[2]; j < edges[3]; ++j)
                draw_vectors(s + size_t(j) * width, d + size_t(int64_t(y) + j) * stride, 0,
                             PIXEL_LANES);
        }
        return;
    }
    BlitRect r{0, 0, x, y, ball->width, ball->height};
    if (!image_blit_clip(r, ball->width, ball->height, frame->width, frame->height)) return;
    // Drawing a pixel twice leaves what drawing it once does, so a row of at
    // least one vector ends with a vector over its last pixels, overlapping
    // the one before.
    const size_t columns = size_t(r.w), whole = columns / PIXEL_LANES * PIXEL_LANES;
    const bool overlap_end = whole != columns && columns >= PIXEL_LANES;
    for (int32_t j = 0; j < r.h; ++j) {
        const uint32_t* s = padded.image->pixels + size_t(r.sy + j) * width + size_t(r.sx);
        uint32_t* d = frame->pixels + size_t(r.dy + j) * stride + size_t(r.dx);
        draw_vectors(s, d, 0, whole);
        if (overlap_end)
            draw_vectors(s, d, columns - PIXEL_LANES, columns);
        else
            for (size_t i = whole; i < columns; ++i) d[i] = s[i] != 0 ? s[i] : d[i];
    }
}

constexpr int64_t SINE_MAX = *std::max_element(sine_table.begin(), sine_table.end());
constexpr int64_t SINE_MIN = *std::min_element(sine_table.begin(), sine_table.end());

// How many of the first columns can reach the frame: those whose leftmost
// ball start, c × column step plus the furthest the sideways wave swings to
// the left, lies left of the frame's right edge (with the columns running to
// the right; otherwise all of them).
int32_t reaching_columns(int32_t columns)
{
    // (sine × amplitude) >> 15 moves with the sine one way or the other, so
    // its least value comes from the table's largest or smallest entry.
    const int64_t swing = std::min((SINE_MAX * amplitude_x) >> 15, (SINE_MIN * amplitude_x) >> 15);
    const int64_t room = int64_t(frame->width) - swing;  // c × column step must stay below this
    if (column_step > 0) {
        const int64_t reaching = room <= 0 ? 0 : (room + column_step - 1) / column_step;
        return int32_t(std::min<int64_t>(columns, reaching));
    }
    if (column_step == 0 && room <= 0) return 0;
    return columns;
}

}  // namespace

namespace {

// Calls visit(size index, x, y) for each ball of the strip's lit pixels, in
// drawing order, leaving out the balls that start right of or below the frame.
template <typename Visit>
void for_each_text_ball(Visit visit)
{
    const int32_t middle = SCREEN_WIDTH / 160;
    const int32_t rows = std::min(strip_height, strip->height);
    // Balls of the columns that start right of the frame draw nothing.
    const int32_t columns = reaching_columns(std::min(strip_width, strip->width));
    for (int32_t r = 0; r < rows; ++r) {
        const uint32_t* row = strip->pixels + size_t(r) * size_t(strip->width);
        const int32_t y0 = r * row_step + 16;
        const int32_t wave_y = (sine(r * frequency_y + phase_y) * amplitude_y) >> 15;
        const int32_t y = wave_y + y0;
        // A row whose balls start below the frame draws nothing.
        if (y >= frame->height) continue;
        for (int32_t c = 0; c < columns; ++c) {
            if (!row[c]) continue;
            int32_t x = ((sine(c * frequency_x + phase_x) * amplitude_x) >> 15) + c * column_step;
            int32_t s = ((sine((c + r) * frequency_s + phase_s) * amplitude_s) >> 16) + middle +
                        amplitude_s;
            // Calm mode: smaller balls, so that less of the picture changes
            // at once where the letters' ends move on.
            if (calm_mode) s = s * BALL_CALM_SIZE_NUMERATOR / BALL_CALM_SIZE_DENOMINATOR;
            visit(size_t(s), x, y);
        }
    }
}

// Lists this frame's balls and returns the first frame row below everything
// the strip and the balls will draw (0 … frame height).
int32_t list_text_balls()
{
    int64_t bottom = std::max(strip_height, 0);
    text_ball_count = 0;
    for_each_text_ball([&bottom](size_t size, int32_t x, int32_t y) {
        text_balls[text_ball_count++] = TextBall{int32_t(size), x, y};
        bottom = std::max(bottom, int64_t(y) + ball_sizes[size]->height);
    });
    return int32_t(std::min<int64_t>(bottom, frame->height));
}

// raster_draw_rows of background_bars, drawn with the given phase, on the
// frame's rows first … end − 1 alone.
void draw_bars(int32_t phase, int32_t first, int32_t end)
{
    if (first >= end) return;
    Raster bars = background_bars;
    if (bars.count > 0) {
        const int64_t start = ((int64_t(phase) % bars.count) + bars.count) % bars.count;
        bars.phase = int32_t((start + first) % bars.count);
    }
    Image rows{frame->width, end - first, frame->pixels + size_t(first) * size_t(frame->width)};
    raster_draw_rows(&bars, &rows);
}

// blend_half of the cylinder at (x, y) on the frame's rows first … end − 1.
void blend_cylinder(int32_t x, int32_t y, int32_t first, int32_t end)
{
    Image rows{frame->width, end - first, frame->pixels + size_t(first) * size_t(frame->width)};
    blend_half(cylinder, &rows, x, y - first);
}

}  // namespace

void draw_text_balls()
{
    for_each_text_ball(draw_ball);
}

void ball_scroller_start()
{
    if (!prepare_run()) {
        report_failure("qirodemo: out of memory\n");
        std::exit(2);
    }
}

void ball_scroller_draw()
{
    drop_background_colour();
    raster_smooth(&background_bars, 2);
    // The bars are drawn with this frame's phase, partly further down.
    const int32_t bars_phase = background_bars.phase;
    raster_advance(&background_bars);
    raster_draw_columns(&text_bars, colour_strip);
    image_clear(strip);
    scroller_draw(scroller);
    scroller_step(scroller);
    mask_and(colour_strip, strip);
    // Below the strip and the balls the frame gets only the bars and the
    // cylinder: those rows are done last, bars and cylinder a few rows at a
    // time while the rows are in the nearest cache.
    const int32_t free_row = list_text_balls();
    // Above, each row gets its bars just before the first thing drawn over
    // it (the strip, or a ball), so that the balls land on rows still in the
    // nearest cache.
    int32_t filled = 0;
    const auto fill_to = [&filled, bars_phase, free_row](int64_t row) {
        const int32_t end = int32_t(std::clamp<int64_t>(row, 0, free_row));
        if (end <= filled) return;
        draw_bars(bars_phase, filled, end);
        filled = end;
    };
    fill_to(strip_height);
    image_blit(strip, frame, 0, 0, 0, 0, strip_width, strip_height);
    for (size_t n = 0; n < text_ball_count; ++n) {
        const TextBall& ball = text_balls[n];
        fill_to(int64_t(ball.y) + ball_sizes[size_t(ball.size)]->height);
        draw_ball(size_t(ball.size), ball.x, ball.y);
    }
    fill_to(free_row);
    phase_x = wrap(phase_x + 8, SINE_LENGTH);
    phase_y = wrap(phase_y + 7, SINE_LENGTH);
    phase_s = wrap(phase_s + 7, SINE_LENGTH);
    const int32_t cylinder_x = (frame->width - cylinder->width) / 2;
    const int32_t cylinder_y = frame->height - cylinder->height;
    blend_cylinder(cylinder_x, cylinder_y, 0, free_row);
    const int32_t band = std::max(1, 2048 / std::max(frame->width, 1));
    for (int32_t first = free_row; first < frame->height; first += band) {
        const int32_t end = std::min(frame->height, first + band);
        draw_bars(bars_phase, first, end);
        blend_cylinder(cylinder_x, cylinder_y, first, end);
    }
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
