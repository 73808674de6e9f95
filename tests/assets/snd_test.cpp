// The synthesized sound files under snd/: their WAV form, and the properties
// the demo's one-second loop needs of them (loud, click-free at the loop
// point, centred, all different).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int SOUND_COUNT = 25;
constexpr int RATE = 44100;

struct Wav {
    bool read = false;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> values;  // the data as signed 16-bit values
};

std::string sound_path(int index)
{
    return "snd/sample-" + std::to_string(index) + ".wav";
}

uint32_t le32(const std::vector<uint8_t>& b, std::size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

uint16_t le16(const std::vector<uint8_t>& b, std::size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

std::string tag(const std::vector<uint8_t>& b, std::size_t at)
{
    return std::string(b.begin() + long(at), b.begin() + long(at + 4));
}

Wav load(int index)
{
    Wav w;
    std::ifstream in(sound_path(index), std::ios::binary);
    if (!in) return w;
    w.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    w.read = true;
    for (std::size_t i = 44; i + 1 < w.bytes.size(); i += 2)
        w.values.push_back(int16_t(le16(w.bytes, i)));
    return w;
}

class SoundFile : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        wav = load(GetParam());
        ASSERT_TRUE(wav.read) << sound_path(GetParam()) << " is missing";
        ASSERT_GE(wav.bytes.size(), 44u);
    }
    Wav wav;
};

TEST_P(SoundFile, has_canonical_mono_16_bit_header)
{
    const auto& b = wav.bytes;
    const uint32_t data_size = le32(b, 40);
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(le32(b, 4), 36 + data_size);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1);  // PCM
    EXPECT_EQ(le16(b, 22), 1);  // mono
    EXPECT_EQ(le32(b, 24), uint32_t(RATE));
    EXPECT_EQ(le32(b, 28), uint32_t(RATE * 2));
    EXPECT_EQ(le16(b, 32), 2);
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(b.size(), 44 + std::size_t(data_size)) << "data size must match the bytes present";
}

TEST_P(SoundFile, holds_at_most_one_second)
{
    const uint32_t data_size = le32(wav.bytes, 40);
    EXPECT_GT(data_size, 0u);
    EXPECT_LE(data_size, uint32_t(RATE * 2));
    EXPECT_EQ(data_size % 2, 0u);
}

TEST_P(SoundFile, peaks_near_full_scale)
{
    // The demo divides the mix by 8, so each sound must use the whole range.
    int32_t peak = 0;
    for (int32_t v : wav.values) peak = std::max(peak, std::abs(v));
    EXPECT_GE(peak, 24000);
}

TEST_P(SoundFile, loops_without_click)
{
    // Only the first second is mixed into a loop that repeats endlessly, so the
    // last value flows into the first. Either both ends are near silence, or
    // the step across the loop point is no larger than the signal's own steps
    // around it (so noise may continue, but a cut tone would not pass).
    const auto& v = wav.values;
    ASSERT_GE(v.size(), 64u);
    const int32_t first = v.front();
    const int32_t last = v.back();
    const bool quiet_ends = std::abs(first) <= 512 && std::abs(last) <= 512;
    int32_t neighbour_step = 0;
    for (std::size_t i = 0; i + 1 < 32; ++i) {
        neighbour_step = std::max(neighbour_step, std::abs(v[i + 1] - v[i]));
        neighbour_step =
            std::max(neighbour_step, std::abs(v[v.size() - 1 - i] - v[v.size() - 2 - i]));
    }
    const int32_t loop_step = std::abs(first - last);
    EXPECT_TRUE(quiet_ends || loop_step <= std::max(512, 2 * neighbour_step))
        << "first " << first << ", last " << last << ", largest step near the loop point "
        << neighbour_step;
}

TEST_P(SoundFile, carries_no_dc_offset)
{
    // A constant offset would pile up in the mix and shift the demo's scope trace.
    int64_t sum = 0;
    for (int32_t v : wav.values) sum += v;
    EXPECT_LE(std::llabs(sum / int64_t(std::max<std::size_t>(wav.values.size(), 1))), 256);
}

INSTANTIATE_TEST_SUITE_P(AllSounds, SoundFile, testing::Range(0, SOUND_COUNT));

TEST(SoundFiles, are_pairwise_different)
{
    std::vector<std::vector<int32_t>> all;
    for (int i = 0; i < SOUND_COUNT; ++i) all.push_back(load(i).values);
    for (int i = 0; i < SOUND_COUNT; ++i) {
        for (int j = i + 1; j < SOUND_COUNT; ++j)
            EXPECT_NE(all[std::size_t(i)], all[std::size_t(j)]) << i << " and " << j;
    }
}

}  // namespace
