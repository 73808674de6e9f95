#pragma once
// The one picture type: a heap record owning width × height 32-bit pixels
// 0x00RRGGBB, row-major, pixel (x, y) at index y * width + x, no stride.
// Pixel value 0 is the transparent colour wherever pixels are skipped.
//
// Every rejected call prints "IMG error\n" to standard output through
// image_error() and returns at once (null, 0 or nothing).
#include <cstdint>
#include <type_traits>

// Marks a function whose pixel loops the compiler should also build for
// AVX2; the widest version the processor supports is chosen at load time.
// (g++ only: clang wants the attribute on every declaration as well; and not
// under the sanitizers, whose runtime is not ready when the choice is made;
// and only for ELF programs, whose loader makes the choice: Windows' has none.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__ELF__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define IMAGE_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define IMAGE_PIXEL_LOOP
#endif

struct Image {
    int32_t width;
    int32_t height;
    uint32_t* pixels;  // owned; width * height values
};
static_assert(std::is_trivially_copyable_v<Image>);

// Prints "IMG error\n" to standard output.
void image_error();

// A new 16 × 16 image, all pixels 0; null (reported) when memory runs out.
Image* image_new();
// Frees the pixels and the record and nulls *owner. A null address or a null
// *owner is reported.
void image_destroy(Image** owner);
// Replaces the pixels by width × height zero pixels; the old contents are
// lost, also at the same size. A null image, a negative size or a failed
// allocation is reported and leaves the image empty (0 × 0).
void image_resize(Image* image, int32_t width, int32_t height);
// Sets every pixel to 0. Reports a null image or one without pixels.
void image_clear(Image* image);
// A new image of the source's size holding a copy of its pixels; null for a
// null source (reported) or when memory runs out.
Image* image_duplicate(const Image* source);
// Copies every pixel; both images must have the same size, else it is
// reported and nothing is copied.
void image_copy(const Image* source, Image* destination);
// 1 when both have the same size and equal pixels, else 0. A null argument
// is reported (0); different sizes are not.
int image_equal(const Image* a, const Image* b);
// The pixel at (x, y); 0 outside the image (silent) or for a null image
// (reported).
uint32_t image_get_pixel(const Image* image, int32_t x, int32_t y);
// Stores the pixel at (x, y); a point outside is ignored silently. Reports a
// null image or one without pixels.
void image_put_pixel(Image* image, int32_t x, int32_t y, uint32_t pixel);
