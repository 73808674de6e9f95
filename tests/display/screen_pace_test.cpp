// The screen's pace: with a frame rate set, presents keep to it in real time,
// whichever present function shows the frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "display/screen.hpp"
#include "image/image.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct ImageDelete {
    void operator()(Image* image) const { image_destroy(&image); }
};

class ScreenPace : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = screen_create();
        ASSERT_NE(screen, nullptr);
        screen_set_mode(screen, 32, 24);
        ASSERT_TRUE(screen_is_open(screen));
        image.reset(image_new());
        image_resize(image.get(), 32, 24);
    }
    void TearDown() override
    {
        screen_set_frame_rate(0);
        screen_destroy(&screen);
    }
    // Seconds that `count` presents take.
    double time_presents(int count, const std::function<void()>& present)
    {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) present();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    Screen* screen = nullptr;
    std::unique_ptr<Image, ImageDelete> image;
};

TEST_F(ScreenPace, EveryPresentFunctionKeepsToTheRate)
{
    const std::pair<std::string, std::function<void()>> presents[] = {
        {"copy", [&] { screen_present(screen, image.get()); }},
        {"swap", [&] { screen_present_swap(screen, image.get()); }},
        {"convert", [&] { screen_present_convert(screen, image.get()); }},
    };
    for (const auto& [name, present] : presents) {
        screen_set_frame_rate(60);
        // 31 frames span 30 periods, each frame allowed an eighth of a period
        // early against its deadline.
        EXPECT_GE(time_presents(31, present), 30.0 / 60 - 1.0 / 480) << name;
    }
}

TEST_F(ScreenPace, AStallStartsTheScheduleAgainWithoutHurrying)
{
    screen_set_frame_rate(60);
    time_presents(5, [&] { screen_present(screen, image.get()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // After the stall the next 13 frames still span 12 periods.
    EXPECT_GE(time_presents(13, [&] { screen_present(screen, image.get()); }),
              12.0 / 60 - 1.0 / 480);
}

// The colour of the window's first pixel, as 0x00RRGGBB, whatever its format.
uint32_t window_pixel()
{
    SDL_Surface* window = SDL_GetVideoSurface();
    SDL_LockSurface(window);
    Uint32 value = 0;
    std::memcpy(&value, window->pixels, window->format->BytesPerPixel);
    SDL_UnlockSurface(window);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(value, window->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

void fill(Image* image, uint32_t colour)
{
    std::fill(image->pixels, image->pixels + image->width * image->height, colour);
}

TEST_F(ScreenPace, AFrameLateForTheDisplayIsDroppedWithoutTouchingTheWindow)
{
    // A frame ready 50 ms after the one before, once: frames 1 and 2 were
    // due by then, so it is late (but no stall) and dropped, whichever
    // present function it comes through; a frame after it, back on time,
    // is shown. (The exchange present leaves the window's memory as it was,
    // so only these two can be seen there.) The colours are pure primaries,
    // which every window format holds exactly, an 8-bit palette included.
    const std::pair<std::string, std::function<void()>> presents[] = {
        {"copy", [&] { screen_present(screen, image.get()); }},
        {"convert", [&] { screen_present_convert(screen, image.get()); }},
    };
    for (const auto& [name, present] : presents) {
        screen_set_frame_rate(60);
        fill(image.get(), 0xFF0000);
        present();
        ASSERT_EQ(window_pixel(), 0xFF0000u) << name;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fill(image.get(), 0x00FF00);
        present();
        EXPECT_EQ(window_pixel(), 0xFF0000u) << name << ": the late frame was shown";
        // The next frames are shown once they are back on their schedule.
        fill(image.get(), 0x0000FF);
        for (int i = 0; i < 3 && window_pixel() != 0x0000FFu; ++i) present();
        EXPECT_EQ(window_pixel(), 0x0000FFu) << name;
    }
}

TEST_F(ScreenPace, RefusedRatesLeaveThePaceAsItWas)
{
    screen_set_frame_rate(60);
    screen_set_frame_rate(-1);
    screen_set_frame_rate(FRAME_CLOCK_MAX_RATE + 1);
    EXPECT_GE(time_presents(31, [&] { screen_present(screen, image.get()); }),
              30.0 / 60 - 1.0 / 480);
}

}  // namespace
