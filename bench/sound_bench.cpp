// Speed of the sound paths the demo leans on: one device buffer of the audio
// callback (target: at most 0.1 ms) and the start-up load of the 25 sound
// files (target: at most 50 ms).
#include "sound/audio_output.hpp"
#include "sound/sample_file.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void BM_audio_output_fill_8192_bytes(benchmark::State& state) {
    Sample* master = sample_new();
    sample_set_length(master, 44100);
    for (int32_t i = 0; i < 44100; ++i) master->values[i] = (i * 37) % 65536 - 32768;
    AudioOutput out{};
    out.queue = sample_list_new();
    std::vector<uint8_t> buffer(8192);
    for (auto _ : state) {
        // Keep the queue topped up as the sound track does.
        if (out.queue->count < 2) sample_list_append(out.queue, master);
        audio_output_fill(&out, buffer.data(), static_cast<int>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 8192);
    sample_list_destroy(&out.queue);
    sample_destroy(&master);
}
BENCHMARK(BM_audio_output_fill_8192_bytes)->Unit(benchmark::kMicrosecond);

// Writes a one-second 16-bit mono WAV of a plain tone.
bool write_tone(const fs::path& path, int index) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const uint32_t frames = 44100, data = frames * 2;
    auto put = [f](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
    };
    std::fputs("RIFF", f);
    put(36 + data, 4);
    std::fputs("WAVEfmt ", f);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    std::fputs("data", f);
    put(data, 4);
    for (uint32_t i = 0; i < frames; ++i)
        put(static_cast<uint32_t>(static_cast<int32_t>((i * (index + 3) * 64) % 20000) - 10000), 2);
    return std::fclose(f) == 0;
}

void BM_load_25_sound_files(benchmark::State& state) {
    // The demo's files lie in snd/ of the build folder; without them, 25
    // one-second stand-ins are written to a temporary folder.
    std::string prefix = "snd/sample-";
    fs::path generated;
    if (!fs::exists("snd/sample-0.wav") || !fs::exists("snd/sample-24.wav")) {
        generated = fs::temp_directory_path() / "qiro_sound_bench";
        fs::create_directories(generated);
        for (int i = 0; i < 25; ++i)
            if (!write_tone(generated / ("sample-" + std::to_string(i) + ".wav"), i)) {
                state.SkipWithError("cannot write stand-in sound files");
                return;
            }
        prefix = (generated / "sample-").string();
        state.SetLabel("generated stand-in files");
    }
    std::vector<std::string> paths;
    for (int i = 0; i < 25; ++i) paths.push_back(prefix + std::to_string(i) + ".wav");

    int64_t values = 0;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            SampleFile* sf = sample_file_new();
            sf->path = strdup(path.c_str());
            if (!sample_file_load(sf)) {
                state.SkipWithError("a sound file did not load");
                sample_file_destroy(&sf);
                return;
            }
            values += sf->sample->count;
            sample_file_destroy(&sf);
        }
    }
    state.counters["values_per_load"] =
        benchmark::Counter(static_cast<double>(values) / static_cast<double>(state.iterations()));
    if (!generated.empty()) fs::remove_all(generated);
}
BENCHMARK(BM_load_25_sound_files)->Unit(benchmark::kMillisecond);

}  // namespace
