// mixdown: renders the demo's sound track offline, to hear and measure it.
//
//   mixdown <snd folder> <out.wav> [seconds (60)] [seed (1)]
//
// It follows the demo's mixing rule, with the demo's numbers (demo.hpp): a
// one-second master loop (SOUND_RATE values, silent at start) plays
// endlessly; once a frame (FRAMES_PER_SECOND frames a second, 735 values
// each) an event fires with chance 1 in 511, puts a random one of the 25
// samples (SAMPLE_FILES) into a random one of the SLOT_COUNT slots, and sets
// every master value to (value + the first second of every filled slot) >> 3.
// Each sample is first padded with silence to the next whole second above its
// length, as the demo loads it. The change is heard at once, from the current
// play position on.
//
// The random choices come from a fixed-seed generator, so a seed always
// gives the same mix. Events are listed on standard output with the mix's
// peak and any value that left the 16-bit range. The sounds are read, and
// mixed, by the sound module as the demo does (sample_file_load_path,
// sample_add, sample_shift_right); the mix is written by assets_write_wav.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "assets/assets.hpp"
#include "demo/demo.hpp"
#include "sound/audio_output.hpp"
#include "sound/sample.hpp"
#include "sound/sample_file.hpp"

namespace {

constexpr int RATE = SOUND_RATE;
constexpr int SLOTS = SLOT_COUNT;
constexpr int SAMPLES = SAMPLE_FILE_COUNT;
constexpr int FRAME = RATE / FRAMES_PER_SECOND;

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mixdown <snd folder> <out.wav> [seconds] [seed]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int seconds = argc > 3 ? std::stoi(argv[3]) : 60;
    const uint32_t seed = argc > 4 ? uint32_t(std::stoul(argv[4])) : 1u;

    std::array<Sample*, SAMPLES> samples{};
    const auto release = [&samples](Sample* master) {
        for (Sample*& s : samples) sample_destroy(&s);
        sample_destroy(&master);
    };
    for (int i = 0; i < SAMPLES; ++i) {
        const std::string path = folder + "/" + asset_file_name(SAMPLE_FILES[std::size_t(i)]);
        Sample* s = sample_file_load_path(path.c_str());
        if (!s) {
            std::fprintf(stderr, "mixdown: cannot read %s\n", path.c_str());
            release(nullptr);
            return 1;
        }
        sample_set_length(s, (s->count / RATE + 1) * RATE);
        samples[std::size_t(i)] = s;
    }

    std::mt19937 rng(seed);
    Sample* master = sample_new();
    sample_set_length(master, RATE);
    if (!master || master->count != RATE) {
        std::fprintf(stderr, "mixdown: out of memory\n");
        release(master);
        return 1;
    }
    std::array<const Sample*, SLOTS> slots{};
    std::vector<int16_t> out;
    out.reserve(std::size_t(seconds) * RATE);
    std::size_t pos = 0;
    long out_of_range = 0;
    int peak = 0;
    const long frames = long(seconds) * RATE / FRAME;
    for (long frame = 0; frame < frames; ++frame) {
        if (rng() % 511 == 0) {
            const int i = int(rng() % SAMPLES);
            const int k = int(rng() % SLOTS);
            slots[std::size_t(k)] = samples[std::size_t(i)];
            for (int s = SLOTS - 1; s >= 0; --s) sample_add(master, slots[std::size_t(s)]);
            sample_shift_right(master, 3);
            std::printf("%7.2f s  sample %2d into slot %d\n", double(out.size()) / RATE, i, k);
        }
        for (int n = 0; n < FRAME; ++n) {
            const int32_t v = master->values[pos];
            if (v < -32768 || v > 32767) ++out_of_range;
            peak = std::max(peak, v < 0 ? -v : v);
            out.push_back(int16_t(v));
            pos = (pos + 1) % RATE;
        }
    }
    release(master);
    std::printf("peak %d, values outside 16 bits: %ld\n", peak, out_of_range);
    if (!assets_write_wav(argv[2], out.data(), int32_t(out.size()))) {
        std::fprintf(stderr, "mixdown: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
