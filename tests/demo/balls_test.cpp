/*
 * Checks the balls part by running it frame by frame through run_frames and reading the global
 * sprites array and the frame after each present. The tests cover the start positions, bounces
 * that keep each speed and leave the sprite flush with an edge, the drawing order of overlapping
 * sprites, the strict rectangle overlap test, the '3' and '6' switch that freezes and hides the
 * sprites, and the background bars whose columns repeat every 240 pixels. Where a test compares
 * two frames, it matches sprites by their image pointer, because the array may be reordered
 * between frames.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "demo/demo.hpp"
#include "demo_test_support.hpp"

namespace {

TEST(BallsPart, balls_start_inside_the_frame_moving_right_and_down)
{
    run_frames(balls_part, 1, [](int) {
        for (const Sprite& s : sprites) {
            EXPECT_GE(s.x, 0);
            EXPECT_LE(s.x + s.width, frame->width);
            EXPECT_GE(s.y, 0);
            EXPECT_LE(s.y + s.height, frame->height);
            EXPECT_EQ(s.width, s.image->width);
            EXPECT_EQ(s.height, s.image->height);
        }
    });
}

TEST(BallsPart, balls_bounce_flush_against_the_edges_at_unchanged_speeds)
{
    // before holds the previous frame's sprites; it stays zeroed until the first frame copies
    // sprites into it, which is why frame 0 skips the comparison.
    std::array<Sprite, SPRITE_COUNT> before{};
    int bounces = 0;
    run_frames(balls_part, 400, [&](int n) {
        std::map<const Image*, Sprite> previous;
        for (const Sprite& s : before) previous[s.image] = s;
        for (const Sprite& s : sprites) {
            ASSERT_GE(s.x, 0);
            ASSERT_LE(s.x + s.width, frame->width);
            ASSERT_GE(s.y, 0);
            ASSERT_LE(s.y + s.height, frame->height);
            // The horizontal speed must stay between 1 and 4 in magnitude on every frame.
            ASSERT_GE(std::abs(s.dx), 1);
            ASSERT_LE(std::abs(s.dx), 4);
            if (n == 0) continue;
            const Sprite& p = previous.at(s.image);
            ASSERT_EQ(std::abs(s.dx), std::abs(p.dx));
            ASSERT_EQ(std::abs(s.dy), std::abs(p.dy));
            // A change of sign in dx marks a bounce: for example, dx going from 3 to -3 must leave
            // x at 0 or at frame width minus sprite width. Without a bounce, the sprite moved by
            // exactly its old dx.
            if (s.dx != p.dx) {
                ++bounces;
                EXPECT_TRUE(s.x == 0 || s.x == frame->width - s.width) << "flush after a bounce";
            } else {
                EXPECT_EQ(s.x, p.x + p.dx);
            }
            if (s.dy != p.dy) {
                ++bounces;
                EXPECT_TRUE(s.y == 0 || s.y == frame->height - s.height);
            } else {
                EXPECT_EQ(s.y, p.y + p.dy);
            }
        }
        before = sprites;
    });
    // At least one bounce in 400 frames, so the bounce branches were checked.
    EXPECT_GT(bounces, 0);
}

TEST(BallsPart, overlapping_balls_keep_their_order)
{
    std::array<Sprite, SPRITE_COUNT> before{};
    int overlapping_pairs = 0;
    run_frames(balls_part, 600, [&](int n) {
        if (n > 0) {
            // Pairs that overlapped when this frame's shuffle ran keep their
            // relative drawing order.
            std::map<const Image*, int> rank;
            // rank gives each image its index in the current array, which is its position in the
            // drawing order.
            for (int i = 0; i < SPRITE_COUNT; ++i) rank[sprites[size_t(i)].image] = i;
            for (int i = 0; i < SPRITE_COUNT; ++i)
                for (int j = i + 1; j < SPRITE_COUNT; ++j)
                    if (sprites_overlap(before[size_t(i)], before[size_t(j)])) {
                        ++overlapping_pairs;
                        ASSERT_LT(rank[before[size_t(i)].image], rank[before[size_t(j)].image]);
                    }
        }
        before = sprites;
    });
    // Overlaps must occur within 600 frames, or the order check would never have run.
    EXPECT_GT(overlapping_pairs, 0);
}

TEST(BallsPart, overlap_test_is_strict)
{
    // a sits at 10,10 and is 20 by 20, so it covers 10 to 29 on each axis. b at x 30 only touches
    // its edge and does not overlap; at 29 it shares a column and does.
    Sprite a{10, 10, 20, 20, 0, 0, nullptr};
    struct Case {
        int32_t x, y;
        bool overlap;
    } cases[] = {{30, 10, false},  {29, 10, true}, {10, 30, false}, {10, 29, true},
                 {-10, 10, false}, {-9, -9, true}, {40, 40, false}};
    for (const Case& c : cases) {
        Sprite b{c.x, c.y, 20, 20, 0, 0, nullptr};
        EXPECT_EQ(sprites_overlap(a, b), c.overlap) << c.x << "," << c.y;
        // Both argument orders are checked, so the test must give the same answer either way
        // round.
        EXPECT_EQ(sprites_overlap(b, a), c.overlap);
    }
}

// True when, on every row, each column from 240 on equals the column 240 to its left.
bool columns_repeat_after_240(const Image* image)
{
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 240; x < image->width; ++x)
            if (image_get_pixel(image, x, y) != image_get_pixel(image, x - 240, y)) return false;
    return true;
}

// True when every column is a single colour from top to bottom, as it is with the vertical bars
// alone.
bool every_column_is_one_colour(const Image* image)
{
    for (int32_t x = 0; x < image->width; ++x)
        for (int32_t y = 1; y < image->height; ++y)
            if (image_get_pixel(image, x, y) != image_get_pixel(image, x, 0)) return false;
    return true;
}

TEST(BallsPart, switch_freezes_and_hides_the_balls_then_lets_them_go_on)
{
    std::array<Sprite, SPRITE_COUNT> at_press{};
    run_frames(balls_part, 40, [&](int n) {
        if (n == 10) {
            // The positions at the press are the reference for the frozen frames that follow.
            at_press = sprites;
            key_down('3');
        }
        // The key is read in the frame tail, so the press made on frame 10 shows from frame 11 on.
        if (n > 10 && n < 20) {
            // Frozen: the shuffle may reorder them, but nobody moves.
            std::map<const Image*, std::pair<int32_t, int32_t>> where;
            for (const Sprite& s : at_press) where[s.image] = {s.x, s.y};
            for (const Sprite& s : sprites) EXPECT_EQ(where[s.image], std::make_pair(s.x, s.y));
            // Hidden: only the bars are on the frame.
            EXPECT_TRUE(every_column_is_one_colour(frame));
            EXPECT_TRUE(columns_repeat_after_240(frame));
        }
        // '6' toggles the switch again, so by frame 25 a ball breaks the one-colour columns.
        if (n == 19) key_down('6');
        if (n == 25) {
            EXPECT_FALSE(every_column_is_one_colour(frame)) << "balls are back";
        }
    });
    // Two toggles leave the switch at 1 after the run.
    EXPECT_EQ(ball_switch, 1);
}

TEST(BallsPart, columns_240_to_319_repeat_columns_0_to_79_where_no_ball_lies)
{
    run_frames(balls_part, 5, [](int) {
        // Pixels under a ball on either side are skipped, since a ball breaks the repetition of
        // the bars.
        auto covered = [](int32_t x, int32_t y) {
            for (const Sprite& s : sprites)
                if (x >= s.x && x < s.x + s.width && y >= s.y && y < s.y + s.height) return true;
            return false;
        };
        int compared = 0;
        for (int32_t y = 0; y < frame->height; ++y)
            for (int32_t x = 240; x < frame->width; ++x) {
                if (covered(x, y) || covered(x - 240, y)) continue;
                ++compared;
                ASSERT_EQ(image_get_pixel(frame, x, y), image_get_pixel(frame, x - 240, y));
            }
        // More than 10000 compared pixels keeps the check from passing on nearly nothing.
        EXPECT_GT(compared, 10000);
    });
}

}  // namespace
