// The flash analysis on short sequences drawn here: a 60 × 45 picture at 60
// frames a second, its field of view a third of each side (20 × 15, so an
// area over 75 pixels counts), two seconds each unless said. Every sequence
// starts from black, so a first picture brighter by a tenth is a transition.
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
    int32_t general;  // the most transitions in a second at a field
    int32_t red;
    int32_t whole_general;  // the most transitions in a second of the whole picture's mean
    int32_t whole_red;
};

std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

// The most of each count over the painter's frames (two seconds unless
// said), and whether a frame failed the extended rule.
struct Most {
    FlashFrame counts{};
    bool extended = false;
};

Most analyse(const Painter& paint, int32_t frames = 2 * RATE)
{
    FlashAnalysis* analysis = flash_new(WIDTH, HEIGHT, WIDTH / 3, HEIGHT / 3, RATE);
    EXPECT_NE(analysis, nullptr);
    Image* picture = image_new();
    image_resize(picture, WIDTH, HEIGHT);
    Most most;
    FlashFrame& m = most.counts;
    for (int32_t t = 0; t < frames; ++t) {
        for (int32_t y = 0; y < HEIGHT; ++y)
            for (int32_t x = 0; x < WIDTH; ++x) picture->pixels[y * WIDTH + x] = paint(t, x, y);
        const FlashFrame counts = flash_add_frame(analysis, picture);
        m = flash_frame_most(m, counts);
        most.extended = most.extended || flash_frame_extended(analysis, counts);
    }
    image_destroy(&picture);
    flash_destroy(&analysis);
    return most;
}

class FlashSequence : public testing::TestWithParam<Case> {};

TEST_P(FlashSequence, counts_the_transitions_of_the_area_changing_together)
{
    const Case& c = GetParam();
    const FlashFrame most = analyse(c.paint).counts;
    EXPECT_EQ(most.general, c.general);
    EXPECT_EQ(most.red, c.red);
    EXPECT_EQ(most.whole_general, c.whole_general);
    EXPECT_EQ(most.whole_red, c.whole_red);
    // More than six transitions (three flashes) a second fail, of any kind.
    EXPECT_EQ(flash_frame_within_limit(most),
              std::max({c.general, c.red, c.whole_general, c.whole_red}) <= 6);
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

// Columns x0 .. x1 - 1, the picture's full height, on at hertz.
Painter band(int32_t x0, int32_t x1, int32_t hertz)
{
    return [=](int32_t t, int32_t x, int32_t) {
        return x >= x0 && x < x1 && on_at(t, hertz) ? WHITE : BLACK;
    };
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FlashSequence,
    testing::Values(
        // Black and white over the whole picture: 8, 6 and 4 changes a second.
        Case{"full_screen_4hz", whole(WHITE, BLACK, 4), 8, 0, 8, 0},
        Case{"full_screen_3hz", whole(WHITE, BLACK, 3), 6, 0, 6, 0},
        Case{"full_screen_2hz", whole(WHITE, BLACK, 2), 4, 0, 4, 0},
        // 3.5 Hz: seven transitions in a second, more than three flashes.
        Case{"full_screen_seven_transitions",
             [](int32_t t, int32_t, int32_t) { return (t * 7 / RATE) % 2 == 0 ? WHITE : BLACK; }, 7,
             0, 7, 0},
        // One flash completing over two frames: the left half changes a
        // frame before the right half, and a field across the middle sees
        // more than a quarter of it change in both frames, the same way.
        Case{"flash_completing_over_two_frames",
             [](int32_t t, int32_t x, int32_t) {
                 return on_at(x < WIDTH / 2 ? t : std::max(t - 1, 0), 2) ? WHITE : BLACK;
             },
             4, 0, 4, 0},
        // Black to white in one second and back in the next: one change each way.
        Case{"slow_fade",
             [](int32_t t, int32_t, int32_t) {
                 return grey(uint32_t(t < RATE ? t * 255 / (RATE - 1)
                                               : (2 * RATE - 1 - t) * 255 / (RATE - 1)));
             },
             2, 0, 2, 0},
        // Luminance 0.30 and 0.38 at 10 Hz: a step of less than 0.1.
        Case{"flicker_under_a_tenth", whole(grey(149), grey(166), 10), 1, 0, 1, 0},
        // 0.83 and 1.0 at 4 Hz: the darker side is not below 0.8; 0.79 is.
        Case{"bright_flicker_above_0_8", whole(WHITE, grey(235), 4), 1, 0, 1, 0},
        Case{"bright_flicker_from_0_79", whole(WHITE, grey(230), 4), 8, 0, 8, 0},
        // Saturated red and a grey of the same luminance (0.2126 and 0.2122)
        // at 4 Hz: red flashes only.
        Case{"saturated_red_4hz", whole(RED, grey(127), 4), 1, 8, 1, 8},
        Case{"saturated_red_2hz", whole(RED, grey(127), 2), 1, 4, 1, 4},
        // Pink (R / (R + G + B) = 0.797) and black: bright, but no saturated red.
        Case{"pink_4hz", whole(0xff6464u, BLACK, 4), 8, 0, 8, 0},
        // Dark red (saturated, red value 41) and pink (238): the step
        // involves a saturated red at its lower end.
        Case{"dark_red_and_pink_4hz", whole(0xff6464u, 0x640000u, 4), 8, 8, 8, 8},
        // Red values 320 and 306: a red step of less than 20.
        Case{"red_flicker_under_20", whole(RED, 0xfa0000u, 10), 1, 1, 1, 1},
        // An 8 × 8 square is less than a quarter of the field (64 of 300
        // pixels); a 9 × 9 one is more (81).
        Case{"small_square_4hz", square(8, 4), 0, 0, 0, 0},
        Case{"square_over_a_quarter_4hz", square(9, 4), 8, 0, 0, 0},
        // Bands of the whole height: 12 of 60 columns change the mean by a
        // fifth, but over less than a quarter of the picture; 16 columns
        // are over a quarter. Each is over a quarter of a field.
        Case{"band_of_a_fifth_4hz", band(0, 12, 4), 8, 0, 0, 0},
        Case{"band_over_a_quarter_4hz", band(0, 16, 4), 8, 0, 8, 0},
        // A 2 × 2 checkerboard swapping at 4 Hz: half the pixels go up while
        // the other half go down, each half over a quarter of any field. The
        // mean stays, once the first picture has lifted it from black.
        Case{"checkerboard_4hz",
             [](int32_t t, int32_t x, int32_t y) {
                 return ((x / 2 + y / 2) % 2 == 0) == on_at(t, 4) ? WHITE : BLACK;
             },
             8, 0, 1, 0},
        // A white bar 4 pixels wide crossing the picture 4 pixels a frame,
        // again and again: every pixel under its path flashes 4 times a
        // second, but only a 4-pixel column of a field changes at once.
        Case{"bright_bar_moving_across",
             [](int32_t t, int32_t x, int32_t) {
                 return (x - 4 * t % WIDTH + WIDTH) % WIDTH < 4 ? WHITE : BLACK;
             },
             0, 0, 0, 0}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The whole picture white (first) and black in turn, changing every `every`
// frames up to frame `frames`, then held; with cut, changed once more at
// frame `frames`, as a cut to another picture would.
Painter flashing(int32_t every, int32_t frames, bool cut)
{
    return [=](int32_t t, int32_t, int32_t) {
        bool white = std::min(t, frames - 1) / every % 2 == 0;
        if (cut && t >= frames) white = !white;
        return white ? WHITE : BLACK;
    };
}

struct Sustained {
    std::string name;
    Painter paint;
    int32_t sustained;  // the most frames of 5 s with 4 or more transitions in their second
    bool extended;      // 240 or more: extended flashing
};

std::ostream& operator<<(std::ostream& out, const Sustained& c)
{
    return out << c.name;
}

class FlashExtended : public testing::TestWithParam<Sustained> {};

TEST_P(FlashExtended, fails_flashing_sustained_for_4_seconds_of_5)
{
    const Sustained& c = GetParam();
    const Most most = analyse(c.paint, 7 * RATE);
    EXPECT_EQ(most.counts.sustained, c.sustained);
    EXPECT_EQ(most.extended, c.extended);
    // None of these has more than three flashes in a second.
    EXPECT_TRUE(flash_frame_within_limit(most.counts));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FlashExtended,
    testing::Values(
        // 2.5 Hz (5 transitions a second, from the 4th on frame 36): over
        // 5 s it is sustained, over 3 s not.
        Sustained{"flash_2_5hz_for_5_seconds", flashing(12, 5 * RATE, false), 276, true},
        Sustained{"flash_2_5hz_for_3_seconds", flashing(12, 3 * RATE, false), 156, false},
        // 2 Hz up to frame 255, 4 transitions a second from frame 45 to 269:
        // just short; a cut after it keeps 4 in the second for 15 frames more.
        Sustained{"flash_2hz_then_held", flashing(15, 256, false), 225, false},
        Sustained{"flash_2hz_then_a_cut", flashing(15, 256, true), 240, true}),
    [](const testing::TestParamInfo<Sustained>& info) { return info.param.name; });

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
            EXPECT_EQ(counts.general, 8);
        }
    }
    EXPECT_EQ(counts.general, 0);
    EXPECT_EQ(counts.general_area, 0);
    image_destroy(&picture);
    flash_destroy(&analysis);
}

// A video's earlier pictures are unknown: started from its first picture, a
// steady white is no transition, where after black it is one.
TEST(FlashAnalysis, starts_from_a_given_picture_in_place_of_black)
{
    Image* picture = image_new();
    image_resize(picture, WIDTH, HEIGHT);
    std::fill(picture->pixels, picture->pixels + WIDTH * HEIGHT, WHITE);
    for (bool start : {false, true}) {
        FlashAnalysis* analysis = flash_new(WIDTH, HEIGHT, WIDTH / 3, HEIGHT / 3, RATE);
        ASSERT_NE(analysis, nullptr);
        if (start) {
            EXPECT_TRUE(flash_start_from(analysis, picture));
        }
        FlashFrame counts{};
        for (int i = 0; i < 3; ++i) counts = flash_add_frame(analysis, picture);
        EXPECT_EQ(counts.general, start ? 0 : 1);
        EXPECT_EQ(counts.whole_general, start ? 0 : 1);
        EXPECT_FALSE(flash_start_from(analysis, picture)) << "only before the first frame";
        flash_destroy(&analysis);
    }
    image_destroy(&picture);
}

TEST(FlashAnalysis, refuses_what_it_cannot_analyse)
{
    EXPECT_EQ(flash_new(0, HEIGHT, 20, 15, RATE), nullptr);
    EXPECT_EQ(flash_new(WIDTH, HEIGHT, 20, 15, 0), nullptr);
    EXPECT_EQ(flash_new(WIDTH, HEIGHT, 20, 15, FLASH_MAX_RATE + 1), nullptr);
    FlashAnalysis* analysis = flash_new(WIDTH, HEIGHT, 20, 15, RATE);
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(flash_area_limit(analysis), 75);
    EXPECT_EQ(flash_sustained_limit(analysis), 4 * RATE);
    Image* picture = image_new();  // 16 × 16, not the analysis's size
    std::fill(picture->pixels, picture->pixels + 16 * 16, WHITE);
    const FlashFrame counts = flash_add_frame(analysis, picture);
    EXPECT_EQ(counts.general_area, 0);
    EXPECT_EQ(flash_add_frame(nullptr, picture).general_area, 0);
    EXPECT_FALSE(flash_start_from(analysis, picture));
    EXPECT_FALSE(flash_start_from(nullptr, picture));
    image_destroy(&picture);
    flash_destroy(&analysis);
    EXPECT_EQ(analysis, nullptr);
    flash_destroy(&analysis);
}

}  // namespace
