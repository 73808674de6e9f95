// Golden hashes of long runs of frames of each part, from a fixed start:
// the random generator seeded, the waves, bars, scroller and colour wheel put
// back to known values, the frame black. Each frame's draw is followed by a
// hash of the whole frame (and, for the ball scroller, of the strip), so any
// change to a single pixel of any frame changes the result. The values were
// taken from the straightforward drawing code, one operation after another;
// faster drawing must keep them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "demo/demo.hpp"
#include "demo_test_support.hpp"

namespace {

// FNV-1a over the pixels of an image, a whole pixel at a time, folded into
// a running hash.
void hash_image(uint64_t& hash, const Image* image)
{
    for (int32_t i = 0; i < image->width * image->height; ++i) {
        hash ^= image->pixels[i];
        hash *= 0x100000001B3ull;
    }
}

constexpr uint64_t FNV_START = 0xCBF29CE484222325ull;

// The state every part reads, set to the same values before each run.
void reset_state()
{
    std::srand(20240601u);
    image_clear(frame);
    for (int32_t i = 0; i < background_bars.count; ++i) background_bars.colours[i] = 0;
    background_bars.phase = 0;
    phase_x = 0;
    phase_y = 233;
    phase_s = 233;
    logo_colour_index = 0;
    ball_switch = 1;
    scroller->offset = 0;
    scroller->speed = 4;
    cursor_set_position(scroller->cursor, 0);
}

TEST(FramePictures, balls_part_frames_keep_their_pixels)
{
    reset_state();
    uint64_t hash = FNV_START;
    balls_start();
    for (int n = 0; n < 700; ++n) {
        // A stretch with the sprites frozen and hidden, then shown again.
        ball_switch = n >= 300 && n < 340 ? 0 : 1;
        balls_draw();
        hash_image(hash, frame);
    }
    balls_end();
    EXPECT_EQ(hash, 0x14A23097540E17BDull);
}

TEST(FramePictures, ball_scroller_part_frames_keep_their_pixels)
{
    reset_state();
    uint64_t hash = FNV_START;
    ball_scroller_start();
    // Each speed the keys can set, the fastest first so that letters are on
    // the strip for the slower ones.
    const struct {
        int32_t speed;
        int frames;
    } stretches[] = {{4, 400}, {1, 150}, {2, 150}, {0, 40}, {4, 200}};
    for (const auto& stretch : stretches) {
        scroller->speed = stretch.speed;
        for (int n = 0; n < stretch.frames; ++n) {
            ball_scroller_draw();
            hash_image(hash, frame);
            hash_image(hash, strip);
        }
    }
    ball_scroller_end();
    EXPECT_EQ(hash, 0x9925BF6341FB7D6Full);
}

TEST(FramePictures, logo_part_frames_keep_their_pixels)
{
    reset_state();
    AudioOutput* saved = audio;
    audio = nullptr;  // the trace starts at play position 0
    // Two sounds for the trace: one shorter than the frame is wide, so that
    // it wraps within a line, and one that runs off the frame's top and bottom.
    Sample* short_sound = sample_new();
    Sample* long_sound = sample_new();
    sample_set_length(short_sound, 200);
    sample_set_length(long_sound, 44100);
    for (int32_t i = 0; i < 200; ++i) sample_set(short_sound, (i * 37 % 301 - 150) * 16, i);
    for (int32_t i = 0; i < 44100; ++i) sample_set(long_sound, (i * 7919 % 4001 - 2000) * 2, i);
    uint64_t hash = FNV_START;
    logo_start();
    for (int n = 0; n < 300; ++n) {
        logo_draw();
        hash_image(hash, frame);
        draw_scope(n % 3 == 0 ? long_sound : short_sound);
    }
    logo_end();
    hash_image(hash, frame);
    sample_destroy(&short_sound);
    sample_destroy(&long_sound);
    audio = saved;
    EXPECT_EQ(hash, 0x7C8EED73A9959E21ull);
}

}  // namespace
