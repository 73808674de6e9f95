// The flash analysis on short sequences drawn here: a 60 × 45 picture at 60
// frames a second, its field of view a third of each side (20 × 15, so an
// area over 75 pixels counts), two seconds each.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "flash/flash.hpp"

namespace {

constexpr int32_t WIDTH = 60;
constexpr int32_t HEIGHT = 45;
constexpr int32_t RATE = 60;

uint32_t grey(uint32_t v)
{
    return v << 16 | v << 8 | v;
}

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xffffff;
constexpr uint32_t RED = 0xff0000;

// On for the first half of each period of RATE / hertz frames, off for the
// second: 2 × hertz changes a second.
bool on_at(int32_t t, int32_t hertz)
{
    return (t * 2 * hertz / RATE) % 2 == 0;
}

// Paints frame t's pixel (x, y).
using Painter = std::function<uint32_t(int32_t t, int32_t x, int32_t y)>;

struct Case {
    std::string name;
    Painter paint;
    int32_t general;  // the most flashes in a second
    int32_t red;
};

std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

// The most of each count over two seconds of the painter's frames.
FlashFrame analyse(const Painter& paint, int32_t frames = 2 * RATE)
{
    FlashAnalysis* analysis = flash_new(WIDTH, HEIGHT, WIDTH / 3, HEIGHT / 3, RATE);
    EXPECT_NE(analysis, nullptr);
    Image* picture = image_new();
    image_resize(picture, WIDTH, HEIGHT);
    FlashFrame most{0, 0, 0, 0};
    for (int32_t t = 0; t < frames; ++t) {
        for (int32_t y = 0; y < HEIGHT; ++y)
            for (int32_t x = 0; x < WIDTH; ++x) picture->pixels[y * WIDTH + x] = paint(t, x, y);
        const FlashFrame counts = flash_add_frame(analysis, picture);
        most.general = std::max(most.general, counts.general);
        most.red = std::max(most.red, counts.red);
        most.general_area = std::max(most.general_area, counts.general_area);
        most.red_area = std::max(most.red_area, counts.red_area);
    }
    image_destroy(&picture);
    flash_destroy(&analysis);
    return most;
}

class FlashSequence : public testing::TestWithParam<Case> {};

TEST_P(FlashSequence, counts_the_flashes_of_the_area_changing_together)
{
    const Case& c = GetParam();
    const FlashFrame most = analyse(c.paint);
    EXPECT_EQ(most.general, c.general);
    EXPECT_EQ(most.red, c.red);
    // More than three a second fail, of either kind.
    EXPECT_EQ(flash_frame_passes(most), c.general <= 3 && c.red <= 3);
}

// The whole picture in colour on for the first half of each period, off for
// the second.
Painter whole(uint32_t on, uint32_t off, int32_t hertz)
{
    return [=](int32_t t, int32_t, int32_t) { return on_at(t, hertz) ? on : off; };
}

// A square of side pixels at the picture's centre, on at hertz.
Painter square(int32_t side, int32_t hertz)
{
    return [side, hertz](int32_t t, int32_t x, int32_t y) {
        const int32_t left = (WIDTH - side) / 2, top = (HEIGHT - side) / 2;
        const bool inside = x >= left && x < left + side && y >= top && y < top + side;
        return inside && on_at(t, hertz) ? WHITE : BLACK;
    };
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FlashSequence,
    testing::Values(
        // Black and white over the whole picture: 8, 6 and 4 changes a second.
        Case{"full_screen_4hz", whole(WHITE, BLACK, 4), 4, 0},
        Case{"full_screen_3hz", whole(WHITE, BLACK, 3), 3, 0},
        Case{"full_screen_2hz", whole(WHITE, BLACK, 2), 2, 0},
        // Black to white in one second and back in the next: one change each way.
        Case{"slow_fade",
             [](int32_t t, int32_t, int32_t) {
                 return grey(uint32_t(t < RATE ? t * 255 / (RATE - 1)
                                               : (2 * RATE - 1 - t) * 255 / (RATE - 1)));
             },
             1, 0},
        // Luminance 0.30 and 0.38 at 10 Hz: a step of less than 0.1.
        Case{"flicker_under_a_tenth", whole(grey(149), grey(166), 10), 0, 0},
        // 0.83 and 1.0 at 4 Hz: the darker side is not below 0.8; 0.79 is.
        Case{"bright_flicker_above_0_8", whole(WHITE, grey(235), 4), 0, 0},
        Case{"bright_flicker_from_0_79", whole(WHITE, grey(230), 4), 4, 0},
        // Saturated red and a grey of the same luminance (0.2126 and 0.2122)
        // at 4 Hz: red flashes only.
        Case{"saturated_red_4hz", whole(RED, grey(127), 4), 0, 4},
        Case{"saturated_red_2hz", whole(RED, grey(127), 2), 0, 2},
        // Pink (R / (R + G + B) = 0.797) and black: bright, but no saturated red.
        Case{"pink_4hz", whole(0xff6464u, BLACK, 4), 4, 0},
        // Dark red (saturated, red value 41) and pink (238): the step
        // involves a saturated red at its lower end.
        Case{"dark_red_and_pink_4hz", whole(0xff6464u, 0x640000u, 4), 4, 4},
        // Red values 320 and 306: a red step of less than 20.
        Case{"red_flicker_under_20", whole(RED, 0xfa0000u, 10), 0, 0},
        // An 8 × 8 square is less than a quarter of the field (64 of 300
        // pixels); a 9 × 9 one is more (81).
        Case{"small_square_4hz", square(8, 4), 0, 0},
        Case{"square_over_a_quarter_4hz", square(9, 4), 4, 0},
        // A 2 × 2 checkerboard swapping at 4 Hz: half the pixels go up while
        // the other half go down, each half over a quarter of any field.
        Case{"checkerboard_4hz",
             [](int32_t t, int32_t x, int32_t y) {
                 return ((x / 2 + y / 2) % 2 == 0) == on_at(t, 4) ? WHITE : BLACK;
             },
             4, 0},
        // A white bar 4 pixels wide crossing the picture 4 pixels a frame,
        // again and again: every pixel under its path flashes 4 times a
        // second, but only a 4-pixel column of a field changes at once.
        Case{"bright_bar_moving_across",
             [](int32_t t, int32_t x, int32_t) {
                 return (x - 4 * t % WIDTH + WIDTH) % WIDTH < 4 ? WHITE : BLACK;
             },
             0, 0}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The counts cover the last second only: a 4 Hz flash that stopped a second
// ago counts no more.
TEST(FlashWindow, forgets_what_is_older_than_a_second)
{
    FlashAnalysis* analysis = flash_new(WIDTH, HEIGHT, WIDTH / 3, HEIGHT / 3, RATE);
    ASSERT_NE(analysis, nullptr);
    Image* picture = image_new();
    image_resize(picture, WIDTH, HEIGHT);
    FlashFrame counts{};
    for (int32_t t = 0; t < 3 * RATE; ++t) {
        const bool on = t < RATE ? on_at(t, 4) : false;
        std::fill(picture->pixels, picture->pixels + WIDTH * HEIGHT, on ? WHITE : BLACK);
        counts = flash_add_frame(analysis, picture);
        if (t == RATE - 1) {
            EXPECT_EQ(counts.general, 4);
        }
    }
    EXPECT_EQ(counts.general, 0);
    EXPECT_EQ(counts.general_area, 0);
    image_destroy(&picture);
    flash_destroy(&analysis);
}

TEST(FlashAnalysis, refuses_what_it_cannot_analyse)
{
    EXPECT_EQ(flash_new(0, HEIGHT, 20, 15, RATE), nullptr);
    EXPECT_EQ(flash_new(WIDTH, HEIGHT, 20, 15, 0), nullptr);
    EXPECT_EQ(flash_new(WIDTH, HEIGHT, 20, 15, FLASH_MAX_RATE + 1), nullptr);
    FlashAnalysis* analysis = flash_new(WIDTH, HEIGHT, 20, 15, RATE);
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(flash_area_limit(analysis), 75);
    Image* picture = image_new();  // 16 × 16, not the analysis's size
    std::fill(picture->pixels, picture->pixels + 16 * 16, WHITE);
    const FlashFrame counts = flash_add_frame(analysis, picture);
    EXPECT_EQ(counts.general_area, 0);
    EXPECT_EQ(flash_add_frame(nullptr, picture).general_area, 0);
    image_destroy(&picture);
    flash_destroy(&analysis);
    EXPECT_EQ(analysis, nullptr);
    flash_destroy(&analysis);
}

}  // namespace
