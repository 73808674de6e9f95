// The window's plan: its factor, size and place, and who enlarges the picture
// (the runtime or the program), for desktops of several sizes.
#include "display/window_scale.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32_t FRAME_WIDTH = 16;
constexpr int32_t FRAME_HEIGHT = 64;

WindowScaleDesktop desktop(int32_t width, int32_t height, WindowScaleRect work, bool runtime)
{
    return WindowScaleDesktop{WindowScaleRect{0, 0, width, height}, work, FRAME_WIDTH, FRAME_HEIGHT,
                              runtime};
}

std::string describe(const WindowScalePlan& plan)
{
    return "factor " + std::to_string(plan.factor) + ", window " +
           std::to_string(plan.window.width) + "x" + std::to_string(plan.window.height) + " at " +
           std::to_string(plan.window.x) + "," + std::to_string(plan.window.y) + ", surface " +
           std::to_string(plan.surface_width) + "x" + std::to_string(plan.surface_height) +
           " enlarged " + std::to_string(plan.runtime_factor) + " by the runtime, picture at " +
           std::to_string(plan.left) + "," + std::to_string(plan.top);
}

struct WindowCase {
    int32_t screen_width;
    int32_t screen_height;
    WindowScaleRect work;
    int32_t factor;
    int32_t x;
    int32_t y;
};

// A window: the largest whole multiple of the picture that fits the work area
// less the frame's room, centred across the work area and, with the frame's
// room, down it; the same whoever enlarges.
TEST(WindowScalePlan, a_window_is_the_largest_multiple_that_fits_the_work_area_centred)
{
    const WindowCase cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}, 4, 320, 28},
        {1366, 768, {0, 0, 1366, 768}, 2, 363, 112},
        {1920, 1080, {0, 0, 1920, 1000}, 3, 480, 108},
        {1366, 768, {0, 28, 1366, 740}, 2, 363, 126},
        {800, 600, {0, 0, 800, 520}, 1, 240, 108},
        {1920, 1080, {200, 40, 1720, 1040}, 4, 420, 48},
        {3840, 2160, {0, 0, 3840, 2160}, 8, 640, 88},
        // Too small for the picture even once: 1x, at the work area's corner.
        {300, 200, {0, 0, 300, 200}, 1, 0, 0},
    };
    for (const WindowCase& c : cases) {
        for (const bool runtime : {true, false}) {
            const WindowScalePlan plan = window_scale_plan(
                320, 240, desktop(c.screen_width, c.screen_height, c.work, runtime), false);
            SCOPED_TRACE(std::to_string(c.screen_width) + "x" + std::to_string(c.screen_height) +
                         " work " + std::to_string(c.work.width) + "x" +
                         std::to_string(c.work.height) + (runtime ? " runtime" : " program") +
                         ": " + describe(plan));
            EXPECT_FALSE(plan.fullscreen);
            EXPECT_EQ(plan.factor, c.factor);
            EXPECT_EQ(plan.window.width, 320 * c.factor);
            EXPECT_EQ(plan.window.height, 240 * c.factor);
            EXPECT_EQ(plan.window.x, c.x);
            EXPECT_EQ(plan.window.y, c.y);
            EXPECT_EQ(plan.left, 0);
            EXPECT_EQ(plan.top, 0);
            if (runtime) {
                // The runtime gets the picture at its own size and the factor.
                EXPECT_EQ(plan.surface_width, 320);
                EXPECT_EQ(plan.surface_height, 240);
                EXPECT_EQ(plan.runtime_factor, c.factor);
            } else {
                EXPECT_EQ(plan.surface_width, 320 * c.factor);
                EXPECT_EQ(plan.surface_height, 240 * c.factor);
                EXPECT_EQ(plan.runtime_factor, 1);
            }
        }
    }
}

struct FullscreenCase {
    int32_t width;
    int32_t height;
    int32_t factor;
    // What the runtime is handed, or 0 x 0 when the program must enlarge.
    int32_t surface_width;
    int32_t surface_height;
};

// Where a runtime that fills the screen puts a surface: enlarged by the
// largest scale that fits, screen / surface along the tighter side, centred
// (sdl12-compat's fullscreen over SDL 2's logical size). The picture's first
// pixel on the screen, along one side.
int32_t runtime_place(int32_t screen, int32_t surface, int32_t scale, int32_t left)
{
    return (screen - surface * scale) / 2 + left * scale;
}

// Fullscreen: the screen's own size, the picture the largest whole multiple
// that fits the whole screen (a panel's work area does not count), centred to
// the pixel on black. The runtime is handed it when its own enlargement
// comes out exactly so; the program enlarges otherwise.
TEST(WindowScalePlan, fullscreen_centres_the_largest_multiple_on_the_screen)
{
    const FullscreenCase cases[] = {
        {1920, 1080, 4, 480, 270},
        {2560, 1440, 6, 426, 240},
        {3840, 2160, 9, 426, 240},
        {640, 480, 2, 320, 240},
        // A surface a pixel narrower than a third of the screen: the picture
        // then lands in the middle to the pixel.
        {1024, 768, 3, 340, 256},
        {1366, 768, 3, 454, 256},
        {1600, 900, 3, 532, 300},
        // Neither side a multiple of 3: the runtime would not enlarge by 3.
        {1280, 800, 3, 0, 0},
        // 1x: nothing to enlarge.
        {320, 240, 1, 0, 0},
    };
    for (const FullscreenCase& c : cases) {
        for (const bool runtime : {true, false}) {
            // A panel's work area changes nothing in fullscreen.
            const WindowScaleRect work{0, 40, c.width, c.height - 40};
            const WindowScalePlan plan =
                window_scale_plan(320, 240, desktop(c.width, c.height, work, runtime), true);
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                         (runtime ? " runtime" : " program") + ": " + describe(plan));
            EXPECT_TRUE(plan.fullscreen);
            EXPECT_EQ(plan.factor, c.factor);
            EXPECT_EQ(plan.window.x, 0);
            EXPECT_EQ(plan.window.y, 0);
            EXPECT_EQ(plan.window.width, c.width);
            EXPECT_EQ(plan.window.height, c.height);
            const int32_t left = (c.width - 320 * c.factor) / 2;
            const int32_t top = (c.height - 240 * c.factor) / 2;
            if (runtime && c.surface_width > 0) {
                EXPECT_EQ(plan.surface_width, c.surface_width);
                EXPECT_EQ(plan.surface_height, c.surface_height);
                EXPECT_EQ(plan.runtime_factor, c.factor);
                EXPECT_EQ(runtime_place(c.width, plan.surface_width, c.factor, plan.left), left);
                EXPECT_EQ(runtime_place(c.height, plan.surface_height, c.factor, plan.top), top);
            } else {
                EXPECT_EQ(plan.surface_width, c.width);
                EXPECT_EQ(plan.surface_height, c.height);
                EXPECT_EQ(plan.runtime_factor, 1);
                EXPECT_EQ(plan.left, left);
                EXPECT_EQ(plan.top, top);
            }
        }
    }
}

// Every screen from 320 x 240 to 4K in steps: a plan handed to the runtime
// is one its enlargement shows at exactly the factor, the picture inside the
// surface and centred to the pixel; the program's plans hold the enlarged
// picture centred.
TEST(WindowScalePlan, every_fullscreen_plan_shows_the_picture_exactly_centred)
{
    for (int32_t width = 320; width <= 3840; width += 7) {
        for (int32_t height = 240; height <= 2160; height += 11) {
            const WindowScaleRect work{0, 0, width, height};
            const WindowScalePlan plan =
                window_scale_plan(320, 240, desktop(width, height, work, true), true);
            const int32_t k = plan.factor;
            ASSERT_TRUE(320 * k <= width && 240 * k <= height &&
                        (320 * (k + 1) > width || 240 * (k + 1) > height))
                << width << "x" << height << ": " << describe(plan);
            const int32_t left = (width - 320 * k) / 2;
            const int32_t top = (height - 240 * k) / 2;
            if (plan.runtime_factor == 1) {
                ASSERT_EQ(plan.surface_width, width);
                ASSERT_EQ(plan.left, left) << width << "x" << height;
                ASSERT_EQ(plan.top, top) << width << "x" << height;
                continue;
            }
            ASSERT_EQ(plan.runtime_factor, k) << width << "x" << height;
            // The runtime's scale: the tighter side's screen over surface.
            const bool wide = static_cast<int64_t>(plan.surface_width) * height >
                              static_cast<int64_t>(width) * plan.surface_height;
            const bool exact =
                wide ? width % plan.surface_width == 0 && width / plan.surface_width == k
                     : height % plan.surface_height == 0 && height / plan.surface_height == k;
            ASSERT_TRUE(exact) << width << "x" << height << ": " << describe(plan);
            ASSERT_TRUE(plan.surface_width * k <= width && plan.surface_height * k <= height);
            ASSERT_TRUE(plan.left + 320 <= plan.surface_width &&
                        plan.top + 240 <= plan.surface_height)
                << width << "x" << height << ": " << describe(plan);
            ASSERT_EQ(runtime_place(width, plan.surface_width, k, plan.left), left)
                << width << "x" << height << ": " << describe(plan);
            ASSERT_EQ(runtime_place(height, plan.surface_height, k, plan.top), top)
                << width << "x" << height << ": " << describe(plan);
        }
    }
}

}  // namespace
