/*
 * Checks the built-in tables: the 1024-entry sine table against its rounding rule and its mirror
 * symmetries, and the ball-picture and sound file-name tables against their naming patterns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "demo/tables.hpp"

namespace {

TEST(SineTable, follows_the_rounding_rule_and_its_symmetries)
{
    ASSERT_EQ(SINE_LENGTH, 1024);
    for (int k = 0; k < 256; ++k) {
        // The first quarter wave: 32767 · sin(2πk/1024), rounded to the nearest integer.
        long exact = std::lround(32767.0 * std::sin(2.0 * M_PI * k / 1024.0));
        // Two entries sit just below one half and are held one higher.
        long expected = k == 129 ? 23312 : k == 183 ? 29535 : exact;
        ASSERT_EQ(sine_table[size_t(k)], expected) << k;
    }
    EXPECT_EQ(sine_table[129], 23312);
    EXPECT_EQ(sine_table[183], 29535);
    // The second quarter mirrors the first, with entry 256 + k equal to 255 − k. The peak
    // therefore appears twice, as 32766 at 255 and 256.
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(sine_table[size_t(256 + k)], sine_table[size_t(255 - k)]);
    // The second half is the first half negated, so entries 0, 511, 512 and 1023 are all zero.
    for (int k = 0; k < 512; ++k) ASSERT_EQ(sine_table[size_t(512 + k)], -sine_table[size_t(k)]);
    EXPECT_EQ(sine_table[255], 32766);
    EXPECT_EQ(sine_table[256], 32766);
    EXPECT_EQ(sine_table[767], -32766);
    EXPECT_EQ(sine_table[768], -32766);
    for (int k : {0, 511, 512, 1023}) EXPECT_EQ(sine_table[size_t(k)], 0) << k;
}

TEST(FileTables, name_the_balls_a_to_p_and_the_sounds_0_to_24)
{
    // Index i names letter 'a' + i; for example, index 2 gives "gfx/3Dball-c.ppm".
    for (int i = 0; i < BALL_FILE_COUNT; ++i)
        EXPECT_EQ(std::string(BALL_FILES[size_t(i)]),
                  std::string("gfx/3Dball-") + char('a' + i) + ".ppm");
    for (int i = 0; i < SAMPLE_FILE_COUNT; ++i)
        EXPECT_EQ(std::string(SAMPLE_FILES[size_t(i)]), "snd/sample-" + std::to_string(i) + ".wav");
}

}  // namespace
