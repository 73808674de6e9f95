/*
 * Tests the demo's driver: key dispatch through poll_keys and handle_key, the darken filter, the
 * part cycle and each part's frame count, the fade, the ending signals and their exit statuses,
 * and the scroll text against its font. Every test shares one running demo, so each one sets the
 * globals it reads (exit_request, ball_switch, scroller->speed, frame_hook) and puts them back.
 * The part cycle tests tell which part is running by which pictures are loaded.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo/demo.hpp"
#include "demo_test_support.hpp"
#include "image/blit.hpp"

namespace {

// One row of the key table: the exit request a key leaves, whether it flips ball_switch, and the
// scroller speed it sets.
struct KeyCase {
    int symbol;
    uint8_t exit_request;
    bool toggles_switch;
    int32_t speed;  // -1: speed unchanged
};

// Symbols above 255 act through their low byte: F2 (283) is Escape, F7 (288) Space.
const KeyCase key_cases[] = {
    {SDLK_ESCAPE, 1, false, -1}, {'Q', 1, false, -1}, {'q', 1, false, -1}, {' ', 2, false, -1},
    {'3', 0, true, -1},          {'6', 0, true, -1},  {'7', 0, true, -1},  {'u', 0, false, 0},
    {'i', 0, false, 1},          {'o', 0, false, 2},  {'p', 0, false, 4},  {'a', 0, false, -1},
    {'x', 0, false, -1},         {283, 1, false, -1}, {288, 2, false, -1},
};

TEST(KeyTable, each_key_acts_once_through_the_frame_tail)
{
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.symbol);
        exit_request = 0;
        ball_switch = 1;
        // Speed 3 is one no key sets, so any change a key makes shows up.
        scroller->speed = 3;
        drain_events();
        key_down(c.symbol);
        // poll_keys returns true only when the key left an exit request: 1 for Escape, 'Q' and
        // 'q', and 2 for Space.
        bool leave = poll_keys();
        EXPECT_EQ(exit_request, c.exit_request);
        EXPECT_EQ(leave, c.exit_request != 0);
        EXPECT_EQ(ball_switch, c.toggles_switch ? 0 : 1);
        EXPECT_EQ(scroller->speed, c.speed < 0 ? 3 : c.speed);
        EXPECT_EQ(keyboard->keys[0], 0) << "the key byte is cleared after every dispatch";

        // Held down, the key does not act again on the next frame.
        exit_request = 0;
        ball_switch = 1;
        EXPECT_FALSE(poll_keys());
        EXPECT_EQ(ball_switch, 1);
    }
}

TEST(KeyTable, without_a_keyboard_no_key_is_read_and_requests_still_end_the_part)
{
    // The keyboard is saved and put back for later tests. Without it, no key is read, but a
    // pending EXIT_NEXT_PART still makes poll_keys return true.
    Keyboard* own = keyboard;
    keyboard = nullptr;
    exit_request = 0;
    EXPECT_FALSE(poll_keys());
    exit_request = EXIT_NEXT_PART;
    EXPECT_TRUE(poll_keys());
    exit_request = 0;
    keyboard = own;
}

TEST(KeyTable, key_pressed_and_released_between_polls_does_nothing)
{
    exit_request = 0;
    drain_events();
    // Both events are queued before the single poll, and no exit request results from them.
    key_down(SDLK_ESCAPE);
    key_up(SDLK_ESCAPE);
    EXPECT_FALSE(poll_keys());
    EXPECT_EQ(exit_request, 0);
}

TEST(KeyTable, switch_toggles_back_on_a_second_press)
{
    ball_switch = 1;
    // '3' and '6' each toggle the switch, so two presses cancel out; '7' then toggles it once
    // more, to 0.
    handle_key('3');
    handle_key('6');
    EXPECT_EQ(ball_switch, 1);
    handle_key('7');
    EXPECT_EQ(ball_switch, 0);
    // Restores the switch for the tests that follow.
    ball_switch = 1;
}

TEST(Darken, subtracts_per_channel_and_stops_at_zero)
{
    // Each channel loses step and stops at 0; for example, 0x123456 less 8 gives 0x0A, 0x2C and
    // 0x4E. The top byte ends at 0 even with step 0, as 0xFF000000 shows.
    struct Case {
        uint32_t pixel;
        uint8_t step;
        uint32_t expected;
    } cases[] = {
        {0x123456, 8, 0x0A2C4E}, {0x050505, 8, 0},         {0xFF000000, 0, 0},
        {0xFFFFFF, 4, 0xFBFBFB}, {0x800001, 255, 0},       {0x00FF00, 1, 0x00FE00},
        {0xFFFFFFFF, 255, 0},    {0x102030, 0x10, 0x1020},
    };
    Image* image = image_new();
    // A one-row image with one pixel per case. Only pixel 0 is used, and each case overwrites it
    // before darkening.
    image_resize(image, int32_t(std::size(cases)), 1);
    for (const Case& c : cases) {
        image_put_pixel(image, 0, 0, c.pixel);
        darken(image, c.step);
        EXPECT_EQ(image_get_pixel(image, 0, 0), c.expected) << std::hex << c.pixel;
    }
    image_destroy(&image);
}

TEST(Darken, sixty_four_steps_of_four_reach_black_and_null_is_reported)
{
    Image* image = image_new();
    // Pixel i is grey level i with the top byte set. Sixty-four steps of 4 take away 256, more
    // than the largest channel value of 255, so every pixel ends at 0.
    for (int32_t i = 0; i < 256; ++i) image->pixels[i] = uint32_t(i) * 0x010101u | 0xFF000000u;
    for (int n = 0; n < 64; ++n) darken(image, 4);
    for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(image->pixels[i], 0u);
    image_destroy(&image);

    // A null image prints "IMG error" on stdout, which is captured here.
    testing::internal::CaptureStdout();
    darken(nullptr, 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "IMG error\n");
}

enum class PartSeen { balls, ball_scroller, logo };

// A first sprite with an image means the balls part, a colour strip means the ball scroller, and
// anything else means the logo.
PartSeen running_part()
{
    if (sprites[0].image) return PartSeen::balls;
    if (colour_strip) return PartSeen::ball_scroller;
    return PartSeen::logo;
}

TEST(PartCycle, space_moves_on_through_the_cycle_and_escape_quits)
{
    std::vector<PartSeen> seen;
    int frame_in_part = 0;
    exit_request = 0;
    drain_events();
    // frame_hook is given a lambda that captures nothing, so the test's locals are reached through
    // these static pointers.
    static std::vector<PartSeen>* record;
    static int* counter;
    record = &seen;
    counter = &frame_in_part;
    frame_hook = [](void*) {
        PartSeen part = running_part();
        // A new entry is recorded each time the inferred part changes, and the per-part frame
        // count starts again.
        if (record->empty() || record->back() != part) {
            record->push_back(part);
            *counter = 0;
        }
        ++*counter;
        // Two frames into each part, move on; after a whole cycle, quit.
        if (*counter == 2) key_down(record->size() < 4 ? SDLK_SPACE : SDLK_q);
    };
    run_part_cycle();
    frame_hook = nullptr;
    EXPECT_EQ(exit_request, EXIT_QUIT);
    // Space on the second frame of the balls, ball scroller and logo parts moves through the whole
    // cycle back to balls, where q quits.
    const std::vector<PartSeen> expected = {PartSeen::balls, PartSeen::ball_scroller,
                                            PartSeen::logo, PartSeen::balls};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(sprites[0].image, nullptr) << "the part released its pictures";
    EXPECT_EQ(colour_strip, nullptr);
}

TEST(PartCycle, parts_run_their_frame_counts)
{
    // With no script, each part ends by itself after its full length and leaves exit_request at 0.
    const std::pair<void (*)(), int> parts[] = {
        {balls_part, 1500}, {ball_scroller_part, 1500}, {logo_part, 251}};
    for (const auto& [part, frames] : parts) {
        EXPECT_EQ(run_part(part, {}), frames);
        EXPECT_EQ(exit_request, 0);
    }
}

TEST(FadeOut, ends_on_a_black_frame)
{
    // A white frame must be black once fade_out returns.
    for (int32_t i = 0; i < frame->width * frame->height; ++i) frame->pixels[i] = 0xFFFFFF;
    fade_out();
    for (int32_t i = 0; i < frame->width * frame->height; ++i) ASSERT_EQ(frame->pixels[i], 0u);
}

// SIGINT, SIGTERM and SIGHUP end the demo as a quit key does, with the
// status 128 + the signal's number.
struct SignalCase {
    int number;
    int status;
};
const SignalCase signal_cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};

class EndingSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The demo leaves a signal it was started with ignored alone, and a
        // runner started in the background of a shell without job control
        // hands its programs SIGINT ignored: these cases start from the
        // default, whoever started them.
        for (const SignalCase& c : signal_cases) signal(c.number, SIG_DFL);
        // TearDown clears quit_signals, frame_hook and exit_request, so each test starts clean.
        ASSERT_TRUE(keyboard_catch_signals());
        exit_request = 0;
        drain_events();
    }
    void TearDown() override
    {
        keyboard_release_signals();
        frame_hook = nullptr;
        exit_request = 0;
        quit_signals = 0;
    }
};

TEST_F(EndingSignals, a_signal_ends_the_cycle_in_the_running_part)
{
    for (const SignalCase& c : signal_cases) {
        SCOPED_TRACE(c.number);
        // Handlers are released and caught again for each case, so every signal starts from a
        // fresh catch.
        keyboard_release_signals();
        ASSERT_TRUE(keyboard_catch_signals());
        // Before any signal, quit_status gives 1, the status of the quit key.
        EXPECT_EQ(quit_status(), 1) << "no signal yet: the quit key's status";
        static int frames;
        static int number;
        frames = 0;
        number = c.number;
        // Raised in the second part, which must not hand over to the third.
        // Should the signal be missed, q ends the cycle a little later.
        frame_hook = [](void*) {
            // Only ball scroller frames are counted; the Space queued before the cycle moves it
            // there from the balls part.
            if (!colour_strip) return;
            ++frames;
            if (frames == 3) raise(number);
            if (frames == 10) key_down(SDLK_q);
        };
        key_down(SDLK_SPACE);
        run_part_cycle();
        frame_hook = nullptr;
        EXPECT_EQ(exit_request, EXIT_QUIT);
        // A count of 3 means no frame was drawn after the raise.
        EXPECT_EQ(frames, 3) << "the part stops on the frame the signal came";
        EXPECT_EQ(colour_strip, nullptr) << "the part released its pictures";
        EXPECT_EQ(quit_status(), c.status);
        EXPECT_EQ(quit_signals, 1);
    }
}

TEST_F(EndingSignals, a_signal_after_the_quit_ends_the_fade_at_once)
{
    // A second ending signal that arrives after the quit stops the fade at once and leaves the
    // frame white. One signal or Escape alone lets the fade reach black. The status comes from the
    // first signal, or is 1 for Escape.
    struct FadeCase {
        const char* name;
        int before_poll;  // signal raised before the frame tail's poll, 0: Escape
        int during_fade;  // signal raised before the fade, 0: none
        uint32_t pixel;   // every pixel after the fade
        int status;
    } cases[] = {
        {"escape_then_a_signal", 0, SIGINT, 0xFFFFFF, 130},
        {"a_signal_then_a_second", SIGTERM, SIGINT, 0xFFFFFF, 143},
        {"one_signal_fades_to_black", SIGHUP, 0, 0, 129},
        {"escape_alone_fades_to_black", 0, 0, 0, 1},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard_release_signals();
        ASSERT_TRUE(keyboard_catch_signals());
        exit_request = 0;
        if (c.before_poll != 0) {
            raise(c.before_poll);
        } else {
            key_down(SDLK_ESCAPE);
        }
        // Either route must make the poll report a quit.
        EXPECT_TRUE(poll_keys());
        EXPECT_EQ(exit_request, EXIT_QUIT);
        if (c.during_fade != 0) raise(c.during_fade);
        for (int32_t i = 0; i < frame->width * frame->height; ++i) frame->pixels[i] = 0xFFFFFF;
        fade_out();
        for (int32_t i = 0; i < frame->width * frame->height; ++i)
            ASSERT_EQ(frame->pixels[i], c.pixel);
        EXPECT_EQ(quit_status(), c.status);
        // Escape is released and the queue drained so that the key does not carry into the next
        // case.
        key_up(SDLK_ESCAPE);
        drain_events();
    }
}

TEST(ScrollText, has_its_shape_and_a_glyph_for_every_character)
{
    std::string text = scroll_text;
    // 1538 characters with 56 leading spaces, the key help at 111, and 30 trailing spaces, since
    // the last non-space character is at 1507.
    ASSERT_EQ(text.size(), 1538u);
    EXPECT_EQ(text.find_first_not_of(' '), 56u);
    EXPECT_EQ(text.find("PRESS KEYS: ESC,Q: EXIT  SPACE: NEXT PART"), 111u);
    EXPECT_EQ(text.find_last_not_of(' '), 1538u - 31u);
    for (char c : text) {
        ASSERT_FALSE(c >= 'a' && c <= 'z') << "upper case only";
        ASSERT_TRUE(c >= 32 && c < 127) << int(c);
    }
    // Every character but the space has ink in its cell of the sheet.
    for (char c : text) {
        if (c == ' ') continue;
        // Cells lie in reading order on the sheet: the character code times the glyph width wraps
        // at the sheet width into rows one glyph high. For glyphs 8 wide on a sheet 256 wide, 'A'
        // (65) gives t 520, so sx is 8 and the cell starts two glyph rows down.
        int32_t t = c * font->glyph_width;
        int32_t sx = t % font->glyphs->width, sy = t / font->glyphs->width * font->glyph_height;
        bool ink = false;
        for (int32_t y = 0; y < font->glyph_height; ++y)
            for (int32_t x = 0; x < font->glyph_width; ++x)
                ink = ink || image_get_pixel(font->glyphs, sx + x, sy + y) != 0;
        ASSERT_TRUE(ink) << "no glyph for '" << c << "'";
    }
}

}  // namespace
