// Feeds arbitrary bytes as a file to the sample file readers through
// sample_file_load, under names that pick each reader first, and writes any
// result back through the three writers. The files are removed after each
// input.
#include "sound/sample_file.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A per-process name prefix, on a memory file system when there is one: each
// input is written as several files, and disk-backed creates would dominate.
const std::string& prefix() {
    static const std::string p = [] {
        struct stat st {};
        const std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
        return base + "/qiro_sample_file_fuzz_" + std::to_string(getpid()) + "_";
    }();
    return p;
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const inputs[] = {"x.bin", "x.wav", "x.sam", "x.raw"};
    static const char* const outputs[] = {"out.wav", "out.raw", "out.sam"};
    static const int32_t widths[] = {0, 8, 16, 24, 32, 12, 40, -8};
    static const char orders[] = {'l', 'm', 'x'};
    static const char signs[] = {'s', 'u', 'S', 0};
    // The first byte, when there is one, picks the headerless layout a holder
    // would have set; the whole input is still the file.
    const uint8_t pick = size > 0 ? data[0] : 0;
    for (const char* name : inputs) {
        const std::string path = prefix() + name;
        if (!write_file(path, data, size)) break;
        SampleFile* sf = sample_file_new();
        sf->path = strdup(path.c_str());
        sf->bits = widths[pick & 7];
        sf->byte_order = orders[(pick >> 3) % 3];
        sf->sign = signs[(pick >> 5) & 3];
        if (sample_file_load(sf) && sf->sample && sf->sample->count < 4096) {
            for (const char* out : outputs) {
                std::free(sf->path);
                sf->path = strdup((prefix() + out).c_str());
                sf->form = (pick & 1) ? 'b' : 'a';
                sample_file_save(sf);
            }
        }
        sample_file_destroy(&sf);
        std::remove(path.c_str());
    }
    for (const char* out : outputs) std::remove((prefix() + out).c_str());
    return 0;
}
