#include <gtest/gtest.h>

#include <cstdlib>

#include "demo/demo.hpp"
#include "demo/effects.hpp"
#include "demo_test_support.hpp"

namespace {

TEST(LogoPart, colour_index_steps_once_a_frame_and_carries_over_between_runs)
{
    const int32_t start = logo_colour_index;  // 0 at program start
    run_frames(logo_part, 10);
    EXPECT_EQ(logo_colour_index, (start + 10) % 24);
    run_frames(logo_part, 24);
    EXPECT_EQ(logo_colour_index, (start + 10) % 24) << "24 frames go once round the wheel";
    run_frames(logo_part, 15);
    EXPECT_EQ(logo_colour_index, (start + 25) % 24);
}

TEST(LogoPart, logo_shows_in_the_colour_of_its_frame)
{
    // With the frame black, the first frame's logo pixels are half the wheel
    // colour, darkened by 8 per channel.
    image_clear(frame);
    int32_t index = logo_colour_index;
    run_frames(logo_part, 1, [&](int) {
        uint32_t colour = LOGO_COLOURS[size_t(index)];
        uint32_t half = (colour >> 1) & 0x7F7F7F;
        uint32_t expected = 0;
        for (int shift : {0, 8, 16}) {
            uint32_t c = (half >> shift) & 0xFF;
            expected |= (c > 8 ? c - 8 : 0) << shift;
        }
        int lit = 0;
        for (int32_t i = 0; i < frame->width * frame->height; ++i)
            if (frame->pixels[i]) {
                ASSERT_EQ(frame->pixels[i], expected);
                ++lit;
            }
        EXPECT_GT(lit, 1000);
    });
}

// Calm mode: "c" pressed through the frame tail turns it on from the next
// frame and again off. The part draws the same random numbers either way, so
// the sound and every later part stay as they are; the wheel's colour steps
// once every LOGO_CALM_FRAMES_PER_COLOUR frames, the logo moves at most a
// pixel a frame, and the trace keeps one colour.
TEST(LogoPart, calm_mode_on_key_c_draws_the_same_random_numbers_gently)
{
    calm_mode = 0;
    std::srand(5);
    run_frames(logo_part, 40);
    const int after_plain = std::rand();
    const int32_t colour_index = logo_colour_index;

    drain_events();
    std::srand(5);
    logo_calm_turn = 0;
    int32_t last_x = -1, last_y = -1;
    run_frames(logo_part, 40, [&](int n) {
        if (n == 0) {
            EXPECT_EQ(calm_mode, 0);
            key_down('c');  // read by this frame's poll: calm from frame 1 on
            return;
        }
        if (n == 1) key_up('c');
        EXPECT_EQ(calm_mode, 1);
        EXPECT_EQ(logo_calm_turn, n % (LOGO_CALM_FRAMES_PER_COLOUR * LOGO_COLOUR_COUNT));
        if (last_x >= 0) {
            EXPECT_LE(std::abs(logo_calm_x - last_x), 1);
            EXPECT_LE(std::abs(logo_calm_y - last_y), 1);
        }
        last_x = logo_calm_x;
        last_y = logo_calm_y;
    });
    EXPECT_EQ(std::rand(), after_plain) << "calm mode draws the same random numbers";
    EXPECT_EQ(logo_colour_index, (colour_index + 40) % LOGO_COLOUR_COUNT)
        << "the wheel goes on as without calm mode, for when it is turned off";

    // The trace in one colour, whatever the random colour drawn.
    Sample* sound = sample_new();
    sample_set_length(sound, 1000);
    for (int32_t i = 0; i < 1000; ++i) sample_set(sound, (i * 37 % 301 - 150) * 16, i);
    for (unsigned seed : {1u, 2u, 3u}) {
        image_clear(frame);
        std::srand(seed);
        draw_scope(sound);
        int points = 0;
        for (int32_t i = 0; i < frame->width * frame->height; ++i) {
            if (!frame->pixels[i]) continue;
            ASSERT_EQ(frame->pixels[i], LOGO_CALM_TRACE_COLOUR);
            ++points;
        }
        EXPECT_GT(points, 200);
    }
    sample_destroy(&sound);

    handle_key('c');
    EXPECT_EQ(calm_mode, 0) << "c again turns it off";
}

TEST(LogoPart, trails_fade_to_black_within_32_frames)
{
    for (int32_t i = 0; i < frame->width * frame->height; ++i) frame->pixels[i] = 0xFFFFFF;
    run_frames(logo_part, 32, [](int n) {
        if (n != 31) return;
        // The logo lands at (0..14, 4..18); the corner beyond it is untouched
        // by blend and trace, so only the darkening acts there.
        EXPECT_EQ(image_get_pixel(frame, frame->width - 1, 0), 0u);
    });
}

TEST(LogoPart, a_frame_is_the_recoloured_logo_blended_then_the_frame_darkened_for_any_logo_size)
{
    // Logos that the frame cuts at the right and the bottom, one narrower
    // than a vector of pixels, an empty one, and the demo's own.
    struct Case {
        const char* name;
        int32_t width, height;
    } cases[] = {{"larger than the frame", 400, 300},
                 {"small and odd", 13, 5},
                 {"one pixel", 1, 1},
                 {"empty", 0, 0},
                 {"the demo's", -1, -1}};
    Image* saved = logo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* picture = image_duplicate(saved);
        if (c.width >= 0) {
            image_resize(picture, c.width, c.height);
            // White, black (transparent) and other colours, all three in runs.
            for (int32_t i = 0; i < c.width * c.height; ++i)
                picture->pixels[i] = i % 7 < 3 ? 0xFFFFFF : i % 7 < 5 ? 0 : uint32_t(i) * 40503u;
        }
        Image* expected = image_duplicate(frame);
        for (int32_t i = 0; i < frame->width * frame->height; ++i)
            frame->pixels[i] = uint32_t(i) * 2654435761u;
        image_copy(frame, expected);
        for (int32_t index : {0, 7, 23}) {
            // The plain route: a coloured copy, blend_half, darken.
            std::srand(unsigned(index) + 1);
            Image* work = image_duplicate(picture);
            replace_colour(work, 0xFFFFFF, LOGO_COLOURS[size_t(index)]);
            int32_t y = (std::rand() % 15) + 4;
            int32_t x = std::rand() % 15;
            std::swap(frame, expected);
            blend_half(work, frame, x, y);
            darken(frame, 8);
            std::swap(frame, expected);
            image_destroy(&work);

            std::srand(unsigned(index) + 1);
            logo_colour_index = index;
            logo = picture;
            logo_draw();
            logo = saved;
            ASSERT_EQ(image_equal(frame, expected), 1) << "colour " << index;
        }
        image_destroy(&expected);
        image_destroy(&picture);
    }
}

TEST(DrawScope, plots_one_point_per_column_from_the_play_position)
{
    AudioOutput* saved = audio;
    audio = nullptr;  // play position 0
    Sample* sample = sample_new();
    sample_set_length(sample, 400);
    for (int32_t i = 0; i < 400; ++i) sample_set(sample, (i % 7 - 3) * 16 * 10, i);
    sample_set(sample, 120 * 16, 5);   // lands below the frame
    sample_set(sample, -121 * 16, 6);  // above the frame
    sample_set(sample, 119 * 16, 7);   // the last row
    image_clear(frame);
    draw_scope(sample);
    for (int32_t x = 0; x < frame->width; ++x) {
        int32_t value = sample_get(sample, x % 400);
        int32_t y = (value >> 4) + 120;
        int lit_in_column = 0;
        for (int32_t row = 0; row < frame->height; ++row)
            lit_in_column += frame->pixels[row * frame->width + x] != 0;
        if (y < 0 || y >= frame->height) {
            EXPECT_EQ(lit_in_column, 0) << x;
            continue;
        }
        ASSERT_EQ(lit_in_column, 1) << x;
        uint32_t colour = image_get_pixel(frame, x, y);
        EXPECT_EQ(colour & 0x808080, 0x808080u) << "a light colour";
        EXPECT_EQ(colour, image_get_pixel(frame, 0, (sample_get(sample, 0) >> 4) + 120));
    }
    sample_destroy(&sample);
    audio = saved;
}

TEST(DrawScope, null_sample_is_one_green_point_in_the_middle)
{
    image_clear(frame);
    draw_scope(nullptr);
    for (int32_t y = 0; y < frame->height; ++y)
        for (int32_t x = 0; x < frame->width; ++x)
            ASSERT_EQ(image_get_pixel(frame, x, y), x == 160 && y == 120 ? 0x00FF00u : 0u);
}

}  // namespace
