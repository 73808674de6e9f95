#pragma once
// Small helpers shared by the image tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/image.hpp"

struct ImageDeleter {
    void operator()(Image* image) const { image_destroy(&image); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// Runs f and returns what it printed to standard output.
inline std::string printed_by(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// A width × height image holding the given pixels (row-major).
inline ImagePtr make_image(int32_t width, int32_t height, const std::vector<uint32_t>& pixels = {})
{
    ImagePtr image(image_new());
    image_resize(image.get(), width, height);
    for (size_t i = 0; i < pixels.size(); ++i) image->pixels[i] = pixels[i];
    return image;
}

// A width × height image whose every pixel is distinct and non-zero.
inline ImagePtr numbered_image(int32_t width, int32_t height)
{
    ImagePtr image = make_image(width, height);
    for (int64_t i = 0; i < int64_t(width) * height; ++i) image->pixels[i] = uint32_t(i + 1);
    return image;
}

inline std::vector<uint32_t> pixels_of(const Image* image)
{
    return std::vector<uint32_t>(image->pixels,
                                 image->pixels + int64_t(image->width) * image->height);
}
