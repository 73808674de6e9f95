// mixdown: renders the demo's sound track offline, to hear and measure it.
//
//   mixdown <snd folder> <out.wav> [seconds (60)] [seed (1)]
//
// It follows the demo's mixing rule: a one-second master loop (44100 values,
// silent at start) plays endlessly; once a frame (60 frames a second, 735
// values each) an event fires with chance 1 in 511, puts a random one of the
// 25 samples into a random one of 7 slots, and sets every master value to
// (value + the first second of every filled slot) >> 3. Each sample is first
// padded with silence to the next whole second above its length, as the demo
// loads it. The change is heard at once, from the current play position on.
//
// The random choices come from a fixed-seed generator, so a seed always
// gives the same mix. Events are listed on standard output with the mix's
// peak and any value that left the 16-bit range.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr int SLOTS = 7;
constexpr int SAMPLES = 25;
constexpr int FRAME = RATE / 60;

uint32_t le32(const std::vector<uint8_t>& b, std::size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// Reads a canonical 16-bit PCM WAV; returns false for anything else.
bool read_wav(const std::string& path, std::vector<int32_t>& values)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE" ||
        std::string(b.begin() + 36, b.begin() + 40) != "data" || (b[34] | b[35] << 8) != 16)
        return false;
    const std::size_t size = std::min<std::size_t>(le32(b, 40), b.size() - 44);
    values.clear();
    for (std::size_t i = 0; i + 1 < size; i += 2)
        values.push_back(int16_t(b[44 + i] | b[45 + i] << 8));
    return true;
}

bool write_wav(const std::string& path, const std::vector<int16_t>& values)
{
    std::vector<uint8_t> h;
    auto u32 = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) h.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&h](uint16_t v) {
        h.push_back(uint8_t(v));
        h.push_back(uint8_t(v >> 8));
    };
    auto tag = [&h](const char* t) { h.insert(h.end(), t, t + 4); };
    const uint32_t data = uint32_t(values.size() * 2);
    tag("RIFF");
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(RATE);
    u32(RATE * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data);
    for (int16_t v : values) u16(uint16_t(v));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
    return bool(out);
}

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

    std::array<std::vector<int32_t>, SAMPLES> samples;
    for (int i = 0; i < SAMPLES; ++i) {
        const std::string path = folder + "/sample-" + std::to_string(i) + ".wav";
        if (!read_wav(path, samples[std::size_t(i)])) {
            std::fprintf(stderr, "mixdown: cannot read %s\n", path.c_str());
            return 1;
        }
        auto& s = samples[std::size_t(i)];
        s.resize((s.size() / RATE + 1) * RATE, 0);
    }

    std::mt19937 rng(seed);
    std::vector<int32_t> master(RATE, 0);
    std::array<const std::vector<int32_t>*, SLOTS> slots{};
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
            slots[std::size_t(k)] = &samples[std::size_t(i)];
            for (int s = SLOTS - 1; s >= 0; --s) {
                if (!slots[std::size_t(s)]) continue;
                for (int n = 0; n < RATE; ++n)
                    master[std::size_t(n)] += (*slots[std::size_t(s)])[std::size_t(n)];
            }
            for (int32_t& v : master) v >>= 3;
            std::printf("%7.2f s  sample %2d into slot %d\n", double(out.size()) / RATE, i, k);
        }
        for (int n = 0; n < FRAME; ++n) {
            const int32_t v = master[pos];
            if (v < -32768 || v > 32767) ++out_of_range;
            peak = std::max(peak, v < 0 ? -v : v);
            out.push_back(int16_t(v));
            pos = (pos + 1) % RATE;
        }
    }
    std::printf("peak %d, values outside 16 bits: %ld\n", peak, out_of_range);
    if (!write_wav(argv[2], out)) {
        std::fprintf(stderr, "mixdown: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
