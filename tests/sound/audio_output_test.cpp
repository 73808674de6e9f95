/*
 * Checks how an AudioOutput turns a queue of Sample pointers into 16-bit little-endian bytes.
 * audio_output_fill writes the low 16 bits of each value, keeps a position inside the head sample,
 * and drops a sample once it is used up. When nothing is left to play, or the output is muted, it
 * writes zeros. FillTest builds an output with only a queue and calls the fill function directly
 * on a prefilled buffer, so the test can see which bytes it wrote. The offline and SDL-backed
 * tests open real outputs, and one test runs a second filling thread beside the main thread for a
 * race checker.
 */
#include "sound/audio_output.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Fill bytes that keep this value were never written, which the odd-length and rejected-argument
// tests rely on.
constexpr uint8_t HANDED_OVER = 0xAA;  // what the "library" put in the buffer

// A Sample holding start, start + 1, ... (count values).
Sample* ramp(int32_t count, int32_t start)
{
    // The length is set before the values are written, so values[0..count-1] exist; ramp(3, 100)
    // gives 100, 101, 102.
    Sample* s = sample_new();
    sample_set_length(s, count);
    for (int32_t i = 0; i < count; ++i) s->values[i] = start + i;
    return s;
}

// A hand-made output: no device, the callback is called directly.
class FillTest : public testing::Test {
protected:
    // Value-initialized, so there is no device and all fields start at zero; SetUp only adds the
    // queue.
    AudioOutput out{};
    // The fixture owns every sample it makes. The queue only points at them, and the same pointer
    // may be queued more than once.
    std::vector<Sample*> owned;

    void SetUp() override { out.queue = sample_list_new(); }
    void TearDown() override
    {
        sample_list_destroy(&out.queue);
        // A reference, so sample_destroy can null each entry of the vector.
        for (Sample*& s : owned) sample_destroy(&s);
    }
    Sample* make(int32_t count, int32_t start = 0)
    {
        owned.push_back(ramp(count, start));
        return owned.back();
    }
    std::vector<uint8_t> fill(int len)
    {
        // The buffer is prefilled with HANDED_OVER, so any byte audio_output_fill skips still
        // shows that value.
        std::vector<uint8_t> buffer(static_cast<size_t>(len), HANDED_OVER);
        audio_output_fill(&out, buffer.data(), len);
        return buffer;
    }
    // The 16-bit frame at index f of a buffer.
    static int16_t frame(const std::vector<uint8_t>& b, int f)
    {
        // Frame f is bytes 2f (low) and 2f+1 (high); the cast folds a high byte of 0x80 or more
        // into a negative value.
        return static_cast<int16_t>(b[2 * f] | (b[2 * f + 1] << 8));
    }
};

TEST_F(FillTest, empty_queue_writes_silence_over_the_whole_buffer)
{
    for (int len : {1, 2, 8191, 8192}) {
        const auto b = fill(len);
        EXPECT_EQ(b, std::vector<uint8_t>(static_cast<size_t>(len), 0)) << len;
    }
    EXPECT_EQ(audio_output_position(&out), 0);
}

TEST_F(FillTest, consecutive_samples_share_a_buffer)
{
    Sample* a = make(3, 100);
    Sample* b = make(5, 200);
    audio_output_queue(&out, a);
    audio_output_queue(&out, b);
    // 8 bytes are 4 frames: the 3 values of a, then b's first value. a is then dropped and the
    // position points at b's index 1.
    const auto buf = fill(8);
    EXPECT_EQ(frame(buf, 0), 100);
    EXPECT_EQ(frame(buf, 1), 101);
    EXPECT_EQ(frame(buf, 2), 102);
    EXPECT_EQ(frame(buf, 3), 200);
    EXPECT_EQ(audio_output_position(&out), 1);
    ASSERT_EQ(audio_output_queue_count(&out), 1);
    EXPECT_EQ(sample_list_get(out.queue, 0), b);
}

TEST_F(FillTest, long_sample_spreads_over_buffers_then_silence)
{
    // At 4096 frames per 8192-byte call, the calls carry values 1..4096, 4097..8192, then
    // 8193..10000 followed by 2288 zero frames.
    Sample* s = make(10000, 1);
    audio_output_queue(&out, s);
    int32_t next = 1;
    for (int call = 0; call < 3; ++call) {
        const auto buf = fill(8192);
        for (int f = 0; f < 4096; ++f) {
            const int16_t expected = next <= 10000 ? static_cast<int16_t>(next) : 0;
            ASSERT_EQ(frame(buf, f), expected) << "call " << call << " frame " << f;
            ++next;
        }
    }
    // Once the sample is used up it leaves the queue and the position goes back to 0.
    EXPECT_EQ(audio_output_queue_count(&out), 0);
    EXPECT_EQ(audio_output_position(&out), 0);
}

TEST_F(FillTest, refilled_queue_starts_at_value_zero)
{
    audio_output_queue(&out, make(2, 7));
    // 16 bytes play the 2 values and 6 zero frames, which empties the queue; the new sample must
    // then start at its own index 0.
    fill(16);
    Sample* again = make(3, 40);
    audio_output_queue(&out, again);
    const auto buf = fill(8);
    EXPECT_EQ(frame(buf, 0), 40);
    EXPECT_EQ(frame(buf, 2), 42);
    EXPECT_EQ(frame(buf, 3), 0);
    EXPECT_EQ(audio_output_queue_count(&out), 0);
}

TEST_F(FillTest, same_sample_queued_twice_plays_twice)
{
    Sample* s = make(2, 5);
    audio_output_queue(&out, s);
    // Queueing one pointer twice makes two entries, and each plays in full.
    audio_output_queue(&out, s);
    const auto buf = fill(10);
    EXPECT_EQ((std::vector<int16_t>{frame(buf, 0), frame(buf, 1), frame(buf, 2), frame(buf, 3),
                                    frame(buf, 4)}),
              (std::vector<int16_t>{5, 6, 5, 6, 0}));
}

TEST_F(FillTest, values_send_low_16_bits_low_byte_first)
{
    struct Case {
        int32_t value;
        uint8_t low, high;
    };
    // Only the low 16 bits are sent: 40000 is 0x9C40, 0x12345678 sends 0x5678, -1 sends 0xFFFF and
    // -32768 sends 0x8000.
    const Case cases[] = {
        {-1, 0xFF, 0xFF}, {40000, 0x40, 0x9C}, {0x12345678, 0x78, 0x56}, {-32768, 0x00, 0x80}};
    for (const Case& c : cases) {
        // The 2-byte fill of the previous case used up that case's sample, so each case plays from
        // an empty queue.
        Sample* s = make(1);
        s->values[0] = c.value;
        audio_output_queue(&out, s);
        const auto buf = fill(2);
        EXPECT_EQ(buf[0], c.low) << c.value;
        EXPECT_EQ(buf[1], c.high) << c.value;
    }
}

TEST_F(FillTest, odd_length_leaves_last_byte_as_handed_over)
{
    audio_output_queue(&out, make(10000, 1));
    // 8191 bytes are 4095 whole frames plus one byte, and that last byte is not written. Frame
    // 4094 carries value 4095, and the next index to play is 4095.
    const auto buf = fill(8191);
    EXPECT_EQ(frame(buf, 4094), 4095);
    EXPECT_EQ(buf[8190], HANDED_OVER);
    EXPECT_EQ(audio_output_position(&out), 4095);
}

TEST_F(FillTest, mute_sends_silence_and_holds_queue_and_position)
{
    Sample* s = make(100, 1);
    audio_output_queue(&out, s);
    // 20 bytes play values 1..10, so the position is 10. Mute then writes zeros without advancing,
    // so value 11 is next after unmuting.
    fill(20);
    audio_output_set_mute(&out, 1);
    EXPECT_EQ(fill(8191), std::vector<uint8_t>(8191, 0));
    EXPECT_EQ(audio_output_position(&out), 10);
    EXPECT_EQ(audio_output_queue_count(&out), 1);
    audio_output_set_mute(&out, 0);
    EXPECT_EQ(frame(fill(2), 0), 11);
}

TEST_F(FillTest, empty_sample_sends_one_zero_frame_and_is_dropped)
{
    audio_output_queue(&out, make(0));
    audio_output_queue(&out, make(1, 9));
    // The empty sample still costs one zero frame before it is dropped; value 9 then plays, and
    // silence follows.
    const auto buf = fill(6);
    EXPECT_EQ(frame(buf, 0), 0);
    EXPECT_EQ(frame(buf, 1), 9);
    EXPECT_EQ(frame(buf, 2), 0);
    EXPECT_EQ(audio_output_queue_count(&out), 0);
}

TEST_F(FillTest, position_beyond_a_shortened_head_plays_zero_and_moves_on)
{
    Sample* s = make(10, 1);
    audio_output_queue(&out, s);
    audio_output_queue(&out, make(1, 77));
    // Shrinking s to 4 values leaves the position at 8, past its end. The next frame is zero, then
    // s is dropped and the next sample plays.
    fill(16);  // position 8
    sample_set_length(s, 4);
    const auto buf = fill(6);
    EXPECT_EQ(frame(buf, 0), 0);
    EXPECT_EQ(frame(buf, 1), 77);
    EXPECT_EQ(frame(buf, 2), 0);
}

TEST_F(FillTest, missing_head_sends_silence)
{
    // A null head gives silence and stays queued, which is why the test removes it by hand.
    sample_list_append(out.queue, nullptr);
    EXPECT_EQ(fill(8), std::vector<uint8_t>(8, 0));
    sample_list_remove(out.queue, 0);
    audio_output_queue(&out, make(1, 3));
    sample_list_append(out.queue, nullptr);
    const auto buf = fill(8);
    // Value 3 plays as bytes 3, 0. Reaching the null entry turns the remaining frames to silence.
    EXPECT_EQ(buf, (std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(FillTest, rejected_arguments_change_nothing)
{
    audio_output_queue(&out, nullptr);
    // Null outputs and samples, and zero or negative lengths, are ignored. The count and position
    // of a null output read as 0.
    audio_output_queue(nullptr, make(1));
    EXPECT_EQ(audio_output_queue_count(&out), 0);
    audio_output_fill(nullptr, nullptr, 8);
    std::vector<uint8_t> buffer(4, HANDED_OVER);
    audio_output_fill(&out, buffer.data(), 0);
    audio_output_fill(&out, buffer.data(), -4);
    EXPECT_EQ(buffer, std::vector<uint8_t>(4, HANDED_OVER));
    EXPECT_EQ(audio_output_position(nullptr), 0);
    EXPECT_EQ(audio_output_queue_count(nullptr), 0);
}

TEST_F(FillTest, queue_creates_a_missing_queue)
{
    // With the queue destroyed and nulled, audio_output_queue makes a new list before appending.
    sample_list_destroy(&out.queue);
    audio_output_queue(&out, make(1));
    EXPECT_EQ(audio_output_queue_count(&out), 1);
}

TEST(AudioOutputOffline, the_caller_pulls_the_queued_values_and_close_frees_the_output)
{
    AudioOutput* out = audio_output_open_offline();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->rate, 44100);
    EXPECT_EQ(out->bits, 16);
    // The values are 0x0102, 0x0103 and 0x0104. The two entries give 8 bytes: all three values,
    // then the second entry's first value, at position 1 with one entry left.
    Sample* s = ramp(3, 0x0102);
    audio_output_queue(out, s);
    audio_output_queue(out, s);
    EXPECT_EQ(audio_output_queue_count(out), 2);
    audio_output_lock(out);  // no device: nothing to wait for
    audio_output_unlock(out);
    uint8_t bytes[8] = {};
    audio_output_fill(out, bytes, sizeof bytes);
    const uint8_t expected[8] = {0x02, 0x01, 0x03, 0x01, 0x04, 0x01, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
    EXPECT_EQ(audio_output_position(out), 1);
    EXPECT_EQ(audio_output_queue_count(out), 1);
    // Close nulls the caller's pointer but frees no queued sample, so s keeps its 3 values.
    audio_output_close(&out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(s->count, 3) << "the queued sample is not the output's";
    sample_destroy(&s);
}

TEST(AudioOutputGeneric, trivial_operations)
{
    // Zeroed outputs compare equal. to_text returns a malloc'd empty string that the caller frees,
    // while from_text and copy return null.
    AudioOutput a{}, b{};
    char* text = audio_output_to_text(&a);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    std::free(text);
    EXPECT_EQ(audio_output_to_text(nullptr), nullptr);
    EXPECT_EQ(audio_output_from_text(""), nullptr);
    EXPECT_EQ(audio_output_equal(&a, &b), 1);
    EXPECT_EQ(audio_output_equal(&a, nullptr), 0);
    EXPECT_EQ(audio_output_copy(&a), nullptr);
}

// ---- With the sound device (SDL's dummy driver) ----------------------------

class DeviceTest : public testing::Test {
protected:
    // An overwrite flag of 0 keeps any SDL_AUDIODRIVER already set in the environment. Otherwise
    // the dummy driver runs the device thread without hardware.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

// Waits until the queue holds at most `count` entries; false on timeout.
bool wait_for_count(const AudioOutput* out, int32_t count, std::chrono::milliseconds limit)
{
    // Polls every 5 ms; the deadline is checked only while the count is still too high.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (audio_output_queue_count(out) > count) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(DeviceTest, open_plays_queue_and_close_leaves_samples_intact)
{
    AudioOutput* out = audio_output_open();
    ASSERT_NE(out, nullptr) << SDL_GetError();
    EXPECT_EQ(out->rate, 44100);
    EXPECT_EQ(out->bits, 16);
    EXPECT_EQ(out->sign, 's');
    EXPECT_EQ(out->byte_order, 'l');
    EXPECT_EQ(out->mute, 0);
    ASSERT_NE(out->queue, nullptr);

    // 441 values at 44100 per second is 10 ms, short enough for the device thread to drain
    // quickly.
    Sample* short_one = ramp(441, 0);  // 10 ms
    audio_output_queue(out, short_one);
    EXPECT_TRUE(wait_for_count(out, 0, std::chrono::seconds(5)))
        << "the device never played the queue";
    EXPECT_EQ(audio_output_position(out), 0);

    // At 441000 values, ten seconds of sound, close happens while the device is still playing. The
    // checks show close leaves the sample's values untouched.
    Sample* long_one = ramp(44100 * 10, 0);
    audio_output_queue(out, long_one);
    audio_output_queue(out, long_one);
    audio_output_close(&out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(long_one->count, 441000);
    EXPECT_EQ(sample_get(long_one, 441000 - 1), 441000 - 1);
    // A second close of the nulled pointer and a close of nullptr are both accepted.
    audio_output_close(&out);
    audio_output_close(nullptr);
    sample_destroy(&short_one);
    sample_destroy(&long_one);
}

// The main thread queues, reads the position and the count and toggles mute
// while the device's thread and a second "device" thread run the callback
// under the audio lock, as SDL does. Built with -DQIRO_TSAN=ON this shows
// whether any access races.
TEST_F(DeviceTest, callback_and_main_thread_share_the_output_without_races)
{
    AudioOutput* out = audio_output_open();
    ASSERT_NE(out, nullptr) << SDL_GetError();
    Sample* master = ramp(2000, 0);

    std::atomic<bool> stop{false};
    // SDL_LockAudio is the same lock the device callback runs under, so this thread behaves like a
    // second device.
    std::thread device([&] {
        std::vector<uint8_t> buffer(1024);
        while (!stop.load()) {
            SDL_LockAudio();
            audio_output_fill(out, buffer.data(), static_cast<int>(buffer.size()));
            SDL_UnlockAudio();
        }
    });

    int32_t max_count = 0;
    for (int round = 0; round < 3000; ++round) {
        // The filling threads only remove entries, so queueing only when at most 3 are held keeps
        // the count at 4 or below.
        if (audio_output_queue_count(out) <= 3) audio_output_queue(out, master);
        const int32_t position = audio_output_position(out);
        EXPECT_GE(position, 0);
        // The head is always master, so the position is an index into its 2000 values.
        EXPECT_LT(position, 2000);
        max_count = std::max(max_count, audio_output_queue_count(out));
        if (round % 500 == 0) {
            // The mixing pass of the demo rewrites a queued Sample under the lock.
            audio_output_lock(out);
            // The writes to master are made while holding the output lock, so they are ordered
            // against the callbacks' reads.
            sample_scale(master, 1);
            sample_shift_right(master, 0);
            audio_output_unlock(out);
        }
        // Mutes on every seventh round and unmutes on the others.
        audio_output_set_mute(out, static_cast<uint8_t>(round % 7 == 0));
    }
    // Set before join, otherwise the device loop would never end.
    stop = true;
    device.join();
    EXPECT_LE(max_count, 4);
    audio_output_close(&out);
    sample_destroy(&master);
}

}  // namespace
