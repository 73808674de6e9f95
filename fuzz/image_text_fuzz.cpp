// Feeds arbitrary text to the image text reader through a NUL-terminated
// exact-size copy; whatever it reads must write back and read back equal.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "image/text_form.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;

    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    Image* image = image_from_text(text.get());
    if (!image) return 0;
    // Values above 255 do not survive the text form; compare what does.
    for (int64_t i = 0; i < int64_t(image->width) * image->height; ++i)
        image->pixels[i] &= 0xFFFFFF;
    char* again = image_to_text(image);
    if (!again) std::abort();
    Image* back = image_from_text(again);
    if (int64_t(image->width) * image->height > 0 && (!back || image_equal(image, back) != 1))
        std::abort();
    if (back) image_destroy(&back);
    std::free(again);
    image_destroy(&image);
    return 0;
}
