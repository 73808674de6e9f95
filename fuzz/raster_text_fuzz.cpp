// Feeds arbitrary text to the raster text reader through a NUL-terminated
// exact-size copy; whatever it reads must write back, read back equal and
// survive a smoothing pass.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "raster/raster.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;

    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    Raster* raster = raster_from_text(text.get());
    if (!raster) return 0;
    char* again = raster_to_text(raster);
    Raster* back = again ? raster_from_text(again) : nullptr;
    if (raster->count > 0 && (!back || raster_equal(raster, back) != 1)) std::abort();
    raster_smooth(raster, 2);
    if (back) raster_destroy(&back);
    std::free(again);
    raster_destroy(&raster);
    return 0;
}
