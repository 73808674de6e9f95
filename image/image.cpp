/*
 * Implements the image record's lifetime, copying, comparison and pixel access. Pixel storage is
 * made only by allocate_pixels, so every buffer starts zeroed. image_new makes a 16 × 16 image,
 * and image_resize replaces its buffer. A failed resize falls back to a one-element 0 × 0 buffer,
 * and callers detect the failure by comparing sizes. Each rejected call goes through image_error.
 */
#include "image/image.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Zero-filled storage for width × height pixels, or null when the size is
// negative, overflows or cannot be allocated. An empty image gets a real
// (one-element) allocation so that "has pixels" still holds for it.
uint32_t* allocate_pixels(int32_t width, int32_t height)
{
    if (width < 0 || height < 0) return nullptr;
    int64_t count = int64_t(width) * height;
    // The int64 product of two int32 values cannot overflow, but it may exceed INT32_MAX: 65536 ×
    // 65536 = 4294967296 is refused here.
    if (count > INT32_MAX) return nullptr;
    return static_cast<uint32_t*>(std::calloc(count > 0 ? size_t(count) : 1, sizeof(uint32_t)));
}

size_t pixel_count(const Image* image)
{
    return size_t(image->width) * size_t(image->height);
}

}  // namespace

void image_error()
{
    std::fputs("IMG error\n", stdout);
}

Image* image_new()
{
    auto* image = static_cast<Image*>(std::calloc(1, sizeof(Image)));
    if (!image) {
        image_error();
        return nullptr;
    }
    // The record is only half-initialised here, so an allocation failure frees it by hand, not
    // through image_destroy.
    image->pixels = allocate_pixels(16, 16);
    if (!image->pixels) {
        std::free(image);
        image_error();
        return nullptr;
    }
    image->width = 16;
    image->height = 16;
    return image;
}

void image_destroy(Image** owner)
{
    if (!owner || !*owner) {
        image_error();
        return;
    }
    std::free((*owner)->pixels);
    std::free(*owner);
    *owner = nullptr;
}

void image_resize(Image* image, int32_t width, int32_t height)
{
    if (!image) {
        image_error();
        return;
    }
    std::free(image->pixels);
    image->pixels = allocate_pixels(width, height);
    if (!image->pixels) {
        // Falling back to 0 × 0 keeps width × height within the buffer that is actually held, even
        // though the old contents are already gone.
        image->pixels = allocate_pixels(0, 0);
        image->width = 0;
        image->height = 0;
        image_error();
        return;
    }
    image->width = width;
    image->height = height;
}

void image_clear(Image* image)
{
    if (!image || !image->pixels) {
        image_error();
        return;
    }
    std::memset(image->pixels, 0, pixel_count(image) * sizeof(uint32_t));
}

Image* image_duplicate(const Image* source)
{
    if (!source) {
        image_error();
        return nullptr;
    }
    Image* copy = image_new();
    if (!copy) return nullptr;
    image_resize(copy, source->width, source->height);
    // image_resize signals failure only by leaving the image 0 × 0, so a size mismatch here means
    // allocation failed.
    if (copy->width != source->width || copy->height != source->height) {
        image_destroy(&copy);
        return nullptr;
    }
    if (pixel_count(source) > 0)
        std::memcpy(copy->pixels, source->pixels, pixel_count(source) * sizeof(uint32_t));
    return copy;
}

void image_copy(const Image* source, Image* destination)
{
    if (!source || !destination || source->width != destination->width ||
        source->height != destination->height) {
        image_error();
        return;
    }
    // Copying an image onto itself would hand memcpy the same buffer twice, so that case does
    // nothing.
    if (source != destination && pixel_count(source) > 0)
        std::memcpy(destination->pixels, source->pixels, pixel_count(source) * sizeof(uint32_t));
}

int image_equal(const Image* a, const Image* b)
{
    if (!a || !b) {
        image_error();
        return 0;
    }
    if (a->width != b->width || a->height != b->height) return 0;
    size_t n = pixel_count(a);
    // An empty image compares equal without memcmp reading any pixels.
    if (n == 0) return 1;
    return std::memcmp(a->pixels, b->pixels, n * sizeof(uint32_t)) == 0 ? 1 : 0;
}

uint32_t image_get_pixel(const Image* image, int32_t x, int32_t y)
{
    if (!image) {
        image_error();
        return 0;
    }
    if (x < 0 || x >= image->width || y < 0 || y >= image->height) return 0;
    // size_t arithmetic keeps y * width from overflowing int32 on large images.
    return image->pixels[size_t(y) * size_t(image->width) + size_t(x)];
}

void image_put_pixel(Image* image, int32_t x, int32_t y, uint32_t pixel)
{
    if (!image || !image->pixels) {
        image_error();
        return;
    }
    if (x < 0 || x >= image->width || y < 0 || y >= image->height) return;
    image->pixels[size_t(y) * size_t(image->width) + size_t(x)] = pixel;
}
