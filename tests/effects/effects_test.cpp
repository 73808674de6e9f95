/*
 * Tests the demo pixel effects against values worked out by hand or by reference formulas kept
 * here: a half blend that skips source pixels of 0, an index-wise AND, an exact-value colour swap
 * and a remainder expected in 0 to n − 1. Images come from ImageOwner, which frees them at scope
 * end. Stdout is captured wherever a call must stay silent or must report "IMG error\n".
 */
#include "demo/effects.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// Owns one image from image_new, sized and filled on construction and released through
// image_destroy at scope end.
struct ImageOwner {
    Image* image;
    ImageOwner(int32_t width, int32_t height, uint32_t fill = 0) : image(image_new())
    {
        image_resize(image, width, height);
        for (int32_t i = 0; i < width * height; ++i) image->pixels[i] = fill;
    }
    ~ImageOwner() { image_destroy(&image); }
    Image* get() const { return image; }
    uint32_t at(int32_t x, int32_t y) const { return image_get_pixel(image, x, y); }
};

// Each pixel numbered from 1 (none is transparent), times a factor.
void number_pixels(Image* image, uint32_t factor)
{
    for (int32_t i = 0; i < image->width * image->height; ++i)
        image->pixels[i] = uint32_t(i + 1) * factor;
}

// Reference blend: each byte is halved, the mask dropping the bit shifted in from the byte above
// and the whole top byte, then the halves are added; at most 0x7F + 0x7F = 0xFE per channel, so no
// carry crosses channels, e.g. 0xFFFFFF with itself gives 0xFEFEFE.
uint32_t half_sum(uint32_t s, uint32_t d)
{
    return ((s >> 1) & 0x7F7F7F) + ((d >> 1) & 0x7F7F7F);
}

// Returns what action printed to stdout, through googletest's internal capture.
std::string captured(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(blend_half, averages_each_channel_halved_and_cut)
{
    struct Case {
        uint32_t source, destination, expected;
    };
    // 0x000001 loses its low bit, 0x010101 with itself sums to 0, and top bytes drop out, though
    // 0x01000000, not being 0, still blends.
    const Case cases[] = {
        {0xFFFFFF, 0xFFFFFF, 0xFEFEFE},   {0x000001, 0x000000, 0x000000},
        {0x01000000, 0x808080, 0x404040}, {0x010101, 0x010101, 0x000000},
        {0xFF0000, 0x00FF00, 0x7F7F00},   {0xFFFFFFFF, 0xFF000000, 0x7F7F7F},
    };
    for (const Case& c : cases) {
        ImageOwner source(1, 1, c.source), destination(1, 1, c.destination);
        blend_half(source.get(), destination.get(), 0, 0);
        EXPECT_EQ(destination.at(0, 0), c.expected)
            << std::hex << c.source << " over " << c.destination;
    }
}

TEST(blend_half, transparent_source_pixels_keep_the_destination)
{
    // The source is all 0 except pixel 1, so only that pixel blends.
    ImageOwner source(2, 1), destination(2, 1, 0x123456);
    source.get()->pixels[1] = 0x222222;
    blend_half(source.get(), destination.get(), 0, 0);
    EXPECT_EQ(destination.at(0, 0), 0x123456u);
    EXPECT_EQ(destination.at(1, 0), half_sum(0x222222, 0x123456));
}

// Placing a 3 × 2 source over a 5 × 4 destination at many offsets: every
// destination pixel is either blended with the source pixel over it or kept.
struct Placement {
    int32_t x, y;
};

class blend_half_clip : public testing::TestWithParam<Placement> {};

TEST_P(blend_half_clip, blends_exactly_the_overlap)
{
    const Placement p = GetParam();
    // original keeps the destination's starting pixels, since the blend writes the destination in
    // place.
    ImageOwner source(3, 2), destination(5, 4), original(5, 4);
    number_pixels(source.get(), 0x020202);
    number_pixels(destination.get(), 0x101010);
    number_pixels(original.get(), 0x101010);
    // No placement, however far off, may print anything.
    EXPECT_EQ(captured([&] { blend_half(source.get(), destination.get(), p.x, p.y); }), "");
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            // Taken in 64 bits, since x − p.x overflows int32 for the extreme offsets: p.x =
            // INT32_MIN, x = 4 gives 2147483652, far past the source.
            const int64_t sx = int64_t(x) - p.x, sy = int64_t(y) - p.y;
            const bool covered = sx >= 0 && sx < 3 && sy >= 0 && sy < 2;
            const uint32_t expected =
                covered ? half_sum(source.at(int32_t(sx), int32_t(sy)), original.at(x, y))
                        : original.at(x, y);
            EXPECT_EQ(destination.at(x, y), expected) << "at " << x << "," << y;
        }
}

// (−3, 0) and (5, 0) miss by one column, (−2, 0) overlaps one column, (4, 3) one corner pixel; the
// extremes must leave the destination unchanged.
INSTANTIATE_TEST_SUITE_P(cases, blend_half_clip,
                         testing::Values(Placement{0, 0}, Placement{-3, 0}, Placement{-2, 0},
                                         Placement{0, -2}, Placement{0, -1}, Placement{4, 3},
                                         Placement{5, 0}, Placement{0, 4}, Placement{2, 2},
                                         Placement{-1, -1}, Placement{INT32_MIN, INT32_MIN},
                                         Placement{INT32_MAX, 0}, Placement{-2147483647, 1}));

TEST(blend_half, at_minus_width_plus_one_only_the_last_source_column_lands_in_column_0)
{
    // At x = −3 only source column 3 lands, on column 0; at −4 the source lies wholly to the left,
    // so column 0 keeps its first blend.
    ImageOwner source(4, 1, 0x808080), destination(3, 1, 0x404040);
    source.get()->pixels[3] = 0xFEFEFE;
    blend_half(source.get(), destination.get(), -3, 0);
    EXPECT_EQ(destination.at(0, 0), half_sum(0xFEFEFE, 0x404040));
    EXPECT_EQ(destination.at(1, 0), 0x404040u);
    blend_half(source.get(), destination.get(), -4, 0);
    EXPECT_EQ(destination.at(0, 0), half_sum(0xFEFEFE, 0x404040));
}

TEST(mask_and, ands_index_by_index)
{
    ImageOwner mask(2, 2), target(2, 2, 0xFFFFFF);
    const uint32_t bits[4] = {0x000000, 0xFF0000, 0x00FF0F, 0xFFFFFF};
    for (int i = 0; i < 4; ++i) mask.get()->pixels[i] = bits[i];
    mask_and(mask.get(), target.get());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(target.get()->pixels[i], bits[i]);
}

TEST(mask_and, goes_by_index_not_by_position_and_stops_at_the_smaller_image)
{
    // A 4 × 1 mask over a 2 × 3 target touches target indices 0 … 3.
    ImageOwner mask(4, 1, 0x0000FF), target(2, 3, 0xABCDEF);
    // 0xABCDEF AND 0xFF is 0xEF on indices 0 to 3; indices 4 and 5 lie past the mask's 4 pixels
    // and keep their value.
    mask_and(mask.get(), target.get());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(target.get()->pixels[i], i < 4 ? 0xEFu : 0xABCDEFu) << i;

    // A mask larger than the target: only the target's own pixels change.
    ImageOwner big(8, 8, 0x00FF00), small(2, 1, 0xFFFFFF);
    mask_and(big.get(), small.get());
    EXPECT_EQ(small.at(0, 0), 0x00FF00u);
    EXPECT_EQ(small.at(1, 0), 0x00FF00u);
}

TEST(replace_colour, replaces_every_match_including_the_first_and_last_pixel)
{
    // Matches at indices 0 and 5 show the scan reaches both ends; 0x00FFFE, one bit off, stays.
    ImageOwner image(3, 2, 0xFFFFFF);
    image.get()->pixels[2] = 0x01FFFFFF;  // the whole value is compared
    image.get()->pixels[3] = 0x00FFFE;
    replace_colour(image.get(), 0xFFFFFF, 0x123456);
    const uint32_t expected[6] = {0x123456, 0x123456, 0x01FFFFFF, 0x00FFFE, 0x123456, 0x123456};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(image.get()->pixels[i], expected[i]) << i;
}

TEST(effects, null_images_are_reported_and_change_nothing)
{
    ImageOwner image(2, 2, 0x777777);
    const std::vector<std::function<void()>> calls = {
        [&] { blend_half(nullptr, image.get(), 0, 0); },
        [&] { blend_half(image.get(), nullptr, 0, 0); },
        [&] { mask_and(nullptr, image.get()); },
        [&] { mask_and(image.get(), nullptr); },
        [&] { replace_colour(nullptr, 0, 1); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(captured(calls[i]), "IMG error\n") << "call " << i;
    // None of the failed calls wrote to the image passed.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(image.get()->pixels[i], 0x777777u);
}

TEST(wrap, gives_the_remainder_in_0_to_n_minus_1)
{
    struct Case {
        int32_t a, n, expected;
    };
    // −1025 mod 1024 is 1023; INT32_MIN mod 3 is 1, as −2147483648 = −715827883 × 3 + 1; INT32_MIN
    // mod INT32_MAX is INT32_MAX − 1, as −2147483648 = −2 × 2147483647 + 2147483646.
    const Case cases[] = {
        {-1, 1024, 1023},
        {-1024, 1024, 0},
        {2048, 1024, 0},
        {5, 1024, 5},
        {1023, 1024, 1023},
        {1024, 1024, 0},
        {-1025, 1024, 1023},
        {0, 1, 0},
        {-7, 1, 0},
        {INT32_MIN, 1024, 0},
        {INT32_MIN, 3, 1},
        {INT32_MAX, 1024, 1023},
        {INT32_MAX, INT32_MAX, 0},
        {INT32_MIN, INT32_MAX, INT32_MAX - 1},
        {-5, 3, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap(c.a, c.n), c.expected) << c.a << " mod " << c.n;
}
