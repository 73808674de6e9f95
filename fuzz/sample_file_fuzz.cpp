// Feeds arbitrary bytes to the sample file readers through an in-memory
// stream handed over in `file`, and writes any result back through a writer
// into memory; nothing touches the disk. The names lie in a folder that does
// not exist: they pick the reader by their ending, and a fallback that opens
// its path by name fails at once.
//
// The input's first byte picks the headerless layout a holder would have set
// (width, byte order, sign) and its last byte picks the entry point (loading
// under one of five names, or one reader on its own) and the writer; the
// whole input is still the file.
#include "sound/sample_file.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Streams get buffers of their own here rather than from the heap, so that
// an input costs no allocation beyond what the readers make.
char read_buffer[4096];
char write_buffer[4096];
char written[65536];
uint8_t input[1 << 20];

// A read stream over a copy of the input; an empty input gets a stream that
// is already at its end (a stream cannot be opened on zero bytes).
FILE* memory_stream(const uint8_t* data, size_t size)
{
    if (size > sizeof input) return nullptr;
    if (size > 0) std::memcpy(input, data, size);
    FILE* f = fmemopen(input, size > 0 ? size : 1, "rb");
    if (!f) std::abort();
    std::setvbuf(f, read_buffer, _IOFBF, sizeof read_buffer);
    if (size == 0 && std::fgetc(f) == EOF) std::abort();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const names[] = {
        "/nonexistent-qiro-fuzz/x.bin", "/nonexistent-qiro-fuzz/x.wav",
        "/nonexistent-qiro-fuzz/x.sam", "/nonexistent-qiro-fuzz/x.raw",
        "/nonexistent-qiro-fuzz/x.WAV"};
    static const char* const outputs[] = {"/nonexistent-qiro-fuzz/out.wav",
                                          "/nonexistent-qiro-fuzz/out.raw",
                                          "/nonexistent-qiro-fuzz/out.sam"};
    static const int32_t widths[] = {0, 8, 16, 24, 32, 12, 40, -8};
    static const char orders[] = {'l', 'm', 'x'};
    static const char signs[] = {'s', 'u', 'S', 0};
    const uint8_t layout = size > 0 ? data[0] : 0;
    const uint8_t entry = size > 0 ? data[size - 1] : 0;

    FILE* stream = memory_stream(data, size);
    if (!stream) return 0;
    SampleFile* sf = sample_file_new();
    sf->file = stream;
    sf->bits = widths[layout & 7];
    sf->byte_order = orders[(layout >> 3) % 3];
    sf->sign = signs[(layout >> 5) & 3];
    const int reader = entry % 8;
    sf->path = strdup(names[reader < 5 ? reader : 0]);
    const bool read = reader < 5    ? sample_file_load(sf)
                      : reader == 5 ? sample_file_read_sam(sf)
                      : reader == 6 ? sample_file_read_raw(sf)
                                    : sample_file_read_wav(sf);
    if (read && sf->sample && sf->sample->count < 4096) {
        std::free(sf->path);
        sf->path = strdup(outputs[(entry >> 3) % 3]);
        sf->form = (entry & 0x40) ? 'b' : 'a';
        sf->file = fmemopen(written, sizeof written, "wb");
        if (!sf->file) std::abort();
        std::setvbuf(sf->file, write_buffer, _IOFBF, sizeof write_buffer);
        sample_file_save(sf);
    }
    sample_file_destroy(&sf);  // closes a stream a refused write left open
    return 0;
}
