// Speed of the sound paths the demo leans on: one device buffer of the audio
// callback (target: at most 0.1 ms), the start-up load of the 25 sound files
// (target: at most 50 ms), and the WAV reader beside SDL's own SDL_LoadWAV on
// one second of 16-bit mono (target: at most 2 times SDL_LoadWAV).
#include "sound/audio_output.hpp"
#include "sound/sample_file.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void BM_audio_output_fill_8192_bytes(benchmark::State& state)
{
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
bool write_tone(const fs::path& path, int index)
{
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

void BM_load_25_sound_files(benchmark::State& state)
{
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

// One second of 16-bit mono in a temporary file, shared by the reader and
// its peer; removed at exit.
const std::string& one_second_wav()
{
    static const std::string path = [] {
        const fs::path p =
            fs::temp_directory_path() / ("qiro_one_second_" + std::to_string(getpid()) + ".wav");
        if (!write_tone(p, 5)) return std::string();
        std::atexit([] { fs::remove(one_second_wav()); });
        return p.string();
    }();
    return path;
}

// From the file's name to its values in memory, and everything freed again.
void BM_sample_file_read_wav_one_second(benchmark::State& state)
{
    const std::string& path = one_second_wav();
    if (path.empty()) return state.SkipWithError("cannot write the WAV file");
    for (auto _ : state) {
        SampleFile* sf = sample_file_new();
        sf->path = strdup(path.c_str());
        if (!sample_file_read_wav(sf) || sf->sample->count != 44100) {
            sample_file_destroy(&sf);
            return state.SkipWithError("the WAV file did not read");
        }
        benchmark::DoNotOptimize(sf->sample->values);
        sample_file_destroy(&sf);
    }
}
BENCHMARK(BM_sample_file_read_wav_one_second)->Unit(benchmark::kMicrosecond);

// The peer: SDL's reader of the same file.
void BM_SDL_LoadWAV_one_second(benchmark::State& state)
{
    const std::string& path = one_second_wav();
    if (path.empty()) return state.SkipWithError("cannot write the WAV file");
    for (auto _ : state) {
        SDL_AudioSpec format;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV(path.c_str(), &format, &buffer, &length) || length != 88200)
            return state.SkipWithError(SDL_GetError());
        benchmark::DoNotOptimize(buffer);
        SDL_FreeWAV(buffer);
    }
}
BENCHMARK(BM_SDL_LoadWAV_one_second)->Unit(benchmark::kMicrosecond);

}  // namespace
