/*
 * Checks the demo's sound track: sounds padded to whole seconds, a master buffer that starts
 * silent, mix_master adding every filled slot into the master and dividing by eight, and
 * sound_step keeping the play queue filled with the master. The slots and the master are shared
 * globals that also feed the sound device, so the master is written under the audio lock. Each
 * test leaves the slots empty and the master silent for the tests after it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "demo/demo.hpp"
#include "demo_test_support.hpp"

namespace {

TEST(SoundTrack, sounds_are_padded_to_the_next_whole_second_above_their_length)
{
    struct Case {
        // The padded length is the next multiple of 44100 strictly above the length. So 44100
        // becomes 88200, and 0 becomes 44100.
        int32_t length, padded;
    } cases[] = {{10, 44100},    {0, 44100},     {44099, 44100},
                 {44100, 88200}, {44101, 88200}, {88200, 132300}};
    for (const Case& c : cases) {
        Sample* s = sample_new();
        sample_set_length(s, c.length);
        // A 77 in the last place shows that padding keeps the sound's own values.
        if (c.length > 0) sample_set(s, 77, c.length - 1);
        pad_to_whole_seconds(s);
        EXPECT_EQ(s->count, c.padded) << c.length;
        if (c.length > 0) {
            EXPECT_EQ(sample_get(s, c.length - 1), 77);
        }
        EXPECT_EQ(sample_get(s, c.padded - 1), c.length == c.padded ? 77 : 0);
        sample_destroy(&s);
    }
    for (const Sample* s : samples) {
        ASSERT_NE(s, nullptr);
        EXPECT_GE(s->count, 2 * MASTER_LENGTH) << "every sound file holds up to one second";
        EXPECT_EQ(s->count % MASTER_LENGTH, 0);
    }
}

TEST(SoundTrack, master_starts_silent_one_second_long)
{
    ASSERT_EQ(master->count, MASTER_LENGTH);
    // Any filled slot means a mix may already have written the master, so its silence can no
    // longer be checked.
    if (std::any_of(slots.begin(), slots.end(), [](const Sample* s) { return s != nullptr; }))
        GTEST_SKIP() << "a sample event has already happened in this process";
    for (int32_t i = 0; i < master->count; ++i) ASSERT_EQ(master->values[i], 0);
    for (const Sample* s : slots) EXPECT_EQ(s, nullptr);
}

TEST(SoundTrack, mix_adds_every_filled_slot_to_the_master_and_divides_by_eight)
{
    // Builds a sample twice the master's length whose values repeat value, value + 1, value + 2.
    auto filled = [](int32_t value) {
        Sample* s = sample_new();
        sample_set_length(s, 2 * MASTER_LENGTH);
        for (int32_t i = 0; i < s->count; ++i) sample_set(s, value + i % 3, i);
        return s;
    };
    Sample* a = filled(32000);
    Sample* b = filled(-32768);
    // The master may be playing: write it under the audio lock, as the mix does.
    audio_output_lock(audio);
    for (int32_t i = 0; i < MASTER_LENGTH; ++i) sample_set(master, 800, i);
    audio_output_unlock(audio);
    slots = {};
    slots[2] = a;
    mix_master();
    // Only slot 2 is filled, so the result is (800 + 32000) >> 3 = 4100.
    EXPECT_EQ(sample_get(master, 0), (800 + 32000) >> 3);
    EXPECT_EQ(sample_get(master, 1), (800 + 32001) >> 3);
    EXPECT_EQ(sample_get(master, MASTER_LENGTH - 1), (800 + 32000 + (MASTER_LENGTH - 1) % 3) >> 3);
    // The same sample in two slots counts twice; empty slots add nothing.
    int32_t m0 = sample_get(master, 0);
    slots[6] = b;
    slots[0] = a;
    mix_master();
    // Slots 0 and 2 both hold a and slot 6 holds b: (4100 + 32000 + 32000 − 32768) >> 3 = 35332 >>
    // 3 = 4416.
    EXPECT_EQ(sample_get(master, 0), (m0 + 32000 + 32000 - 32768) >> 3);
    EXPECT_EQ(master->count, MASTER_LENGTH);
    // Seven loud 16-bit sounds and the master stay within 16 bits.
    for (Sample*& s : slots) s = b;
    // Ten mixes in a row, each starting from the last one's result, must still stay within the
    // 16-bit range.
    for (int n = 0; n < 10; ++n) mix_master();
    for (int32_t i = 0; i < MASTER_LENGTH; ++i) {
        ASSERT_GE(master->values[i], -32768);
        ASSERT_LE(master->values[i], 32767);
    }
    slots = {};
    sample_destroy(&a);
    sample_destroy(&b);
    // Restores silence, so that later tests start from the master as the program does.
    audio_output_lock(audio);
    for (int32_t i = 0; i < MASTER_LENGTH; ++i) sample_set(master, 0, i);
    audio_output_unlock(audio);
}

TEST(SoundTrack, play_queue_is_kept_at_four_references_to_the_master)
{
    if (!audio) GTEST_SKIP() << "no sound device";
    for (int n = 0; n < 20; ++n) sound_step();
    int32_t count = audio_output_queue_count(audio);
    EXPECT_GE(count, 3);
    EXPECT_LE(count, 4);
    audio_output_lock(audio);
    // Read under the lock, since the sound device's side can change the queue while it is being
    // read. Each entry must be the master itself, not a copy.
    for (int32_t i = 0; i < audio->queue->count; ++i) EXPECT_EQ(audio->queue->entries[i], master);
    audio_output_unlock(audio);
}

}  // namespace
