// Feeds arbitrary bytes to both PNM readers.
// - The bounded memory reader; whenever it succeeds, the unbounded reader
//   must read the same image from an exact-size copy (plus the one byte that
//   may end a last ASCII value) without reading further.
// - The stream reader of image_load, over a temporary file holding the bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "image/pnm.hpp"

namespace {

void check_memory_readers(const uint8_t* data, size_t size)
{
    Image* bounded = image_parse_bounded(data, size);
    if (!bounded) return;
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size + 1]);
    std::memcpy(copy.get(), data, size);
    copy[size] = 0;
    Image* unbounded = image_parse(copy.get());
    if (!unbounded || image_equal(bounded, unbounded) != 1) std::abort();
    image_destroy(&unbounded);
    image_destroy(&bounded);
}

void check_stream_reader(const uint8_t* data, size_t size)
{
    static std::FILE* file = std::tmpfile();
    if (!file) std::abort();
    std::rewind(file);
    if (ftruncate(fileno(file), 0) != 0) std::abort();
    if (std::fwrite(data, 1, size, file) != size || std::fflush(file) != 0) std::abort();
    std::rewind(file);
    Image* image = image_load_stream(file);
    if (image) image_destroy(&image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The readers print their error line; keep the fuzzer's output readable.
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    check_memory_readers(data, size);
    check_stream_reader(data, size);
    return 0;
}
