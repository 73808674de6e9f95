// The Image record: construction, resizing, bulk operations, pixel access and
// the error line of every rejected call.
#include "test_util.hpp"

namespace {

// A new image is 16 × 16, so it holds 256 pixels, and every one of them starts at zero.
TEST(ImageCore, new_image_is_16_by_16_and_black)
{
    ImagePtr image(image_new());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 16);
    EXPECT_EQ(pixels_of(image.get()), std::vector<uint32_t>(256, 0));
}

TEST(ImageCore, pixel_access_outside_is_silent_and_harmless)
{
    // Each point lies one step outside one edge of the 4 × 3 picture, whose valid x is 0..3 and
    // valid y is 0..2; the last point uses both int32_t extremes.
    ImagePtr image = numbered_image(4, 3);
    const std::vector<uint32_t> before = pixels_of(image.get());
    const struct {
        int32_t x, y;
    } outside[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {INT32_MIN, INT32_MAX}};
    for (auto p : outside) {
        std::string out = printed_by([&] {
            // Reading outside returns 0 and writing outside is dropped, and neither prints the
            // error line, unlike a null image.
            EXPECT_EQ(image_get_pixel(image.get(), p.x, p.y), 0u);
            image_put_pixel(image.get(), p.x, p.y, 0xABCDEF);
        });
        EXPECT_EQ(out, "") << p.x << "," << p.y;
    }
    // None of the writes of 0xABCDEF changed a pixel inside the picture.
    EXPECT_EQ(pixels_of(image.get()), before);
}

TEST(ImageCore, put_then_get_uses_row_major_index)
{
    ImagePtr image = make_image(5, 4);
    image_put_pixel(image.get(), 3, 2, 0x123456);
    // Pixels are stored row-major, so (3, 2) in a 5-wide picture is index 2 × 5 + 3 = 13.
    EXPECT_EQ(image->pixels[2 * 5 + 3], 0x123456u);
    EXPECT_EQ(image_get_pixel(image.get(), 3, 2), 0x123456u);
}

TEST(ImageCore, resize_to_own_size_clears)
{
    ImagePtr image = numbered_image(16, 16);
    // Resizing zeroes every pixel of the numbered picture, even when the new size equals the old
    // 16 × 16.
    image_resize(image.get(), 16, 16);
    EXPECT_EQ(pixels_of(image.get()), std::vector<uint32_t>(256, 0));
}

TEST(ImageCore, resize_to_negative_size_reports_and_leaves_empty)
{
    ImagePtr image(image_new());
    // A negative width is rejected with the error line, and the image is left 0 × 0 rather than at
    // its old size.
    EXPECT_EQ(printed_by([&] { image_resize(image.get(), -1, 4); }), "IMG error\n");
    EXPECT_EQ(image->width, 0);
    EXPECT_EQ(image->height, 0);
    // The pixel pointer stays non-null, so the clear below is a valid call on an empty image and
    // prints nothing; the bare image in the last test has a null array, and clear reports that.
    EXPECT_NE(image->pixels, nullptr);
    EXPECT_EQ(printed_by([&] { image_clear(image.get()); }), "");
}

TEST(ImageCore, empty_image_operations_do_nothing_silently)
{
    // A 0-wide picture has no pixels even though its height is 5, so every index lies outside it.
    ImagePtr a = make_image(0, 5), b = make_image(0, 5);
    std::string out = printed_by([&] {
        EXPECT_EQ(image_get_pixel(a.get(), 0, 0), 0u);
        image_clear(a.get());
        image_copy(a.get(), b.get());
        // Two empty images of the same size compare equal, and nothing is printed.
        EXPECT_EQ(image_equal(a.get(), b.get()), 1);
    });
    EXPECT_EQ(out, "");
}

TEST(ImageCore, equal_compares_size_then_pixels)
{
    const std::vector<uint32_t> six = {1, 2, 3, 4, 5, 6};
    // wide and tall hold the same six values and differ only in shape, so equal must check width
    // and height, not just the pixel count.
    ImagePtr wide = make_image(2, 3, six), tall = make_image(3, 2, six);
    ImagePtr same = make_image(2, 3, six), other = make_image(2, 3, {1, 2, 3, 4, 5, 7});
    EXPECT_EQ(printed_by([&] {
                  EXPECT_EQ(image_equal(wide.get(), tall.get()), 0);
                  // An image compared with itself is equal.
                  EXPECT_EQ(image_equal(wide.get(), wide.get()), 1);
                  EXPECT_EQ(image_equal(wide.get(), same.get()), 1);
                  EXPECT_EQ(image_equal(wide.get(), other.get()), 0);
              }),
              "");
    // A null argument is reported and counts as unequal.
    EXPECT_EQ(printed_by([&] { EXPECT_EQ(image_equal(wide.get(), nullptr), 0); }), "IMG error\n");
}

TEST(ImageCore, copy_of_different_size_reports_and_keeps_destination)
{
    ImagePtr source = numbered_image(4, 4), destination = make_image(4, 5);
    // The sizes differ (4 × 4 against 4 × 5), so the copy is refused as a whole rather than cut to
    // fit.
    EXPECT_EQ(printed_by([&] { image_copy(source.get(), destination.get()); }), "IMG error\n");
    EXPECT_EQ(pixels_of(destination.get()), std::vector<uint32_t>(20, 0));
}

TEST(ImageCore, copy_and_duplicate_take_every_pixel)
{
    ImagePtr source = numbered_image(7, 3), destination = make_image(7, 3);
    image_copy(source.get(), destination.get());
    EXPECT_EQ(image_equal(source.get(), destination.get()), 1);
    // Copying an image onto itself is accepted and leaves its pixels unchanged.
    image_copy(source.get(), source.get());
    EXPECT_EQ(image_equal(source.get(), destination.get()), 1);
    ImagePtr copy(image_duplicate(source.get()));
    ASSERT_NE(copy, nullptr);
    // The duplicate owns a pixel array of its own.
    EXPECT_NE(copy->pixels, source->pixels);
    EXPECT_EQ(image_equal(source.get(), copy.get()), 1);
}

TEST(ImageCore, destroy_twice_reports_the_second_time)
{
    Image* image = image_new();
    // image_destroy frees the image and sets the caller's pointer to null, so the second call sees
    // a null image and reports it; a null pointer-to-pointer is reported as well.
    EXPECT_EQ(printed_by([&] { image_destroy(&image); }), "");
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(printed_by([&] { image_destroy(&image); }), "IMG error\n");
    EXPECT_EQ(printed_by([] { image_destroy(nullptr); }), "IMG error\n");
}

TEST(ImageCore, null_image_is_reported_by_every_operation)
{
    ImagePtr image(image_new());
    // Each call passes a null image in one argument position; calls that return something also
    // return 0 or null besides printing the error line.
    const std::function<void()> calls[] = {
        [] { image_resize(nullptr, 2, 2); },
        [] { image_clear(nullptr); },
        [] { EXPECT_EQ(image_duplicate(nullptr), nullptr); },
        [&] { image_copy(nullptr, image.get()); },
        [&] { image_copy(image.get(), nullptr); },
        [] { EXPECT_EQ(image_get_pixel(nullptr, 0, 0), 0u); },
        [] { image_put_pixel(nullptr, 0, 0, 1); },
    };
    for (const auto& call : calls) EXPECT_EQ(printed_by(call), "IMG error\n");
}

TEST(ImageCore, missing_pixel_array_is_reported_by_writers)
{
    // The fields claim 3 × 3 but the pixel array is null; the aggregate order is width, height,
    // pixels.
    Image bare{3, 3, nullptr};
    // clear and put_pixel report the missing array instead of writing through it.
    EXPECT_EQ(printed_by([&] { image_clear(&bare); }), "IMG error\n");
    EXPECT_EQ(printed_by([&] { image_put_pixel(&bare, 1, 1, 5); }), "IMG error\n");
}

}  // namespace
