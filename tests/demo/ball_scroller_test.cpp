#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "demo/demo.hpp"
#include "demo_test_support.hpp"
#include "image/blit.hpp"

namespace {

int32_t sine_at(int32_t index)
{
    return sine_table[size_t(index & 1023)];
}

TEST(BallScrollerPart, waves_advance_from_their_start_phases)
{
    // Program start: 0, 233, 233; after the first frame 8, 240, 240; after
    // the second 16, 247, 247.
    EXPECT_EQ(std::tie(phase_x, phase_y, phase_s), std::make_tuple(0, 233, 233));
    std::vector<std::tuple<int32_t, int32_t, int32_t>> seen;
    run_frames(ball_scroller_part, 2, [&](int) { seen.emplace_back(phase_x, phase_y, phase_s); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_tuple(8, 240, 240));
    EXPECT_EQ(seen[1], std::make_tuple(16, 247, 247));
    // The phases carry over into the next run.
    run_frames(ball_scroller_part, 1);
    EXPECT_EQ(std::tie(phase_x, phase_y, phase_s), std::make_tuple(24, 254, 254));
    EXPECT_EQ(row_step, (frame->height - cylinder->height - 8) / 8);
    EXPECT_EQ(column_step, 12);
    EXPECT_EQ(amplitude_s, 8);
}

TEST(BallScrollerPart, every_lit_strip_pixel_in_columns_0_to_27_becomes_a_ball)
{
    // The text begins with 56 spaces: at four pixels a frame its first
    // letters reach the left edge after about 112 frames.
    run_frames(ball_scroller_part, 130, [](int n) {
        if (n == 0) key_down('p');
        if (n != 129) return;
        // Redraw this frame's balls alone over a black frame with known
        // phases and look for each ball where the waves put it.
        Image* saved = image_duplicate(frame);
        image_clear(frame);
        const int32_t px = 40, py = 100, ps = 300;
        std::tie(phase_x, phase_y, phase_s) = std::make_tuple(px, py, ps);
        draw_text_balls();
        int lit = 0;
        for (int32_t r = 0; r < 8; ++r)
            for (int32_t c = 0; c < strip->width; ++c) {
                if (!image_get_pixel(strip, c, r)) continue;
                int32_t y = ((sine_at(r * 47 + py) * 8) >> 15) + r * row_step + 16;
                int32_t x = ((sine_at(c * 51 + px) * 8) >> 15) + c * 12;
                int32_t s = ((sine_at((c + r) * 47 + ps) * 8) >> 16) + 2 + 8;
                ASSERT_GE(s, 6);
                ASSERT_LE(s, 13);
                int32_t size = 2 * s + 2;
                if (c <= 27) {
                    ++lit;
                    EXPECT_NE(image_get_pixel(frame, x + size / 2, y + size / 2), 0u)
                        << "no ball for strip pixel " << c << "," << r;
                } else {
                    EXPECT_GE(x, frame->width - 8) << "columns past 27 fall off the frame";
                }
            }
        EXPECT_GT(lit, 0);
        image_copy(saved, frame);
        image_destroy(&saved);
    });
}

TEST(BallScrollerPart, text_balls_are_the_balls_blitted_one_by_one_also_at_the_frame_edges)
{
    // The balls as the plain route draws them: every lit strip pixel, every
    // ball blitted whole with image_blit, clipped to the frame.
    auto reference = [] {
        for (int32_t r = 0; r < strip_height; ++r)
            for (int32_t c = 0; c < strip_width; ++c) {
                if (!image_get_pixel(strip, c, r)) continue;
                int32_t y =
                    ((sine_at(r * frequency_y + phase_y) * amplitude_y) >> 15) + r * row_step + 16;
                int32_t x =
                    ((sine_at(c * frequency_x + phase_x) * amplitude_x) >> 15) + c * column_step;
                int32_t s = ((sine_at((c + r) * frequency_s + phase_s) * amplitude_s) >> 16) + 2 +
                            amplitude_s;
                // Calm mode: three quarters of the size index.
                if (calm_mode) s = s * 3 / 4;
                const Image* ball = ball_sizes[size_t(s)];
                image_blit(ball, frame, 0, 0, x, y, ball->width, ball->height);
            }
    };
    // Waves and steps that push balls past every edge: above the top, below
    // the bottom, left of the frame and, with columns running leftwards,
    // right of it at the start.
    struct Case {
        const char* name;
        int32_t amplitude_x, amplitude_y, column_step, row_step;
        uint8_t calm;
    } cases[] = {
        {"as in the demo", 8, 8, 12, 23, 0},     {"above the top", 8, 40000, 12, 23, 0},
        {"below the bottom", 8, 8, 12, 40, 0},   {"wide swings", 30000, 8, 12, 23, 0},
        {"columns leftwards", 8, 8, -11, 23, 0}, {"all in one place", 0, 0, 0, 0, 0},
        {"calm mode", 8, 8, 12, 23, 1},          {"calm, at the edges", 30000, 40000, 12, 23, 1},
    };
    run_frames(ball_scroller_part, 130, [&](int n) {
        if (n == 0) key_down('p');
        if (n != 129) return;
        // A strip with every pixel of its first 40 columns lit, and the text.
        for (int32_t r = 0; r < strip_height; ++r)
            for (int32_t c = 0; c < 40; ++c)
                image_put_pixel(strip, c * 3 % strip_width, r, 0x123456);
        const auto saved = std::make_tuple(amplitude_x, amplitude_y, column_step, row_step);
        Image* expected = image_duplicate(frame);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::tie(amplitude_x, amplitude_y, column_step, row_step, calm_mode) =
                std::make_tuple(c.amplitude_x, c.amplitude_y, c.column_step, c.row_step, c.calm);
            for (int32_t i = 0; i < frame->width * frame->height; ++i)
                frame->pixels[i] = uint32_t(i) * 2654435761u;
            image_copy(frame, expected);
            reference();
            std::swap(frame, expected);
            draw_text_balls();
            std::swap(frame, expected);
            EXPECT_EQ(image_equal(frame, expected), 1);
        }
        std::tie(amplitude_x, amplitude_y, column_step, row_step) = saved;
        calm_mode = 0;
        image_destroy(&expected);
    });
}

TEST(BallScrollerPart, scroller_runs_along_the_top_in_its_ramp_colours)
{
    run_frames(ball_scroller_part, 300, [](int n) {
        if (n != 299) return;
        int lit = 0;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < strip->width; ++x) {
                uint32_t p = image_get_pixel(strip, x, y);
                if (!p) continue;
                ++lit;
                ASSERT_EQ(p, TEXT_BAR_COLOURS[size_t(x % 96)]) << "the ramp of its column";
            }
        EXPECT_GT(lit, 50);
    });
}

TEST(BallScrollerPart, speed_keys_set_how_far_the_text_moves)
{
    struct Case {
        int key;
        int32_t speed;
    } cases[] = {{'u', 0}, {'i', 1}, {'o', 2}, {'p', 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(char(c.key));
        int32_t before = 0;
        int32_t after = 0;
        run_frames(ball_scroller_part, 12, [&](int n) {
            if (n == 0) key_down(c.key);
            if (n == 2) before = scroller->cursor->position * 8 + scroller->offset;
            if (n == 10) after = scroller->cursor->position * 8 + scroller->offset;
        });
        EXPECT_EQ(scroller->speed, c.speed);
        EXPECT_EQ(after - before, 8 * c.speed);
    }
}

TEST(BallScrollerPart, cylinder_lies_half_transparent_along_the_bottom)
{
    run_frames(ball_scroller_part, 2, [](int n) {
        if (n != 1) return;
        const int32_t left = (frame->width - cylinder->width) / 2;
        const int32_t top = frame->height - cylinder->height;
        int checked = 0;
        for (int32_t y = 0; y < cylinder->height; ++y)
            for (int32_t x = 0; x < cylinder->width; ++x) {
                uint32_t c = image_get_pixel(cylinder, x, y);
                if (!c) continue;
                uint32_t f = image_get_pixel(frame, left + x, top + y);
                // Half the cylinder's channel is the least a blended pixel holds.
                for (int shift : {0, 8, 16})
                    ASSERT_GE((f >> shift) & 0xFF, ((c >> shift) & 0xFF) >> 1);
                ASSERT_EQ(f >> 24, 0u);
                ++checked;
            }
        EXPECT_GT(checked, cylinder->width * cylinder->height / 2);
    });
}

}  // namespace
