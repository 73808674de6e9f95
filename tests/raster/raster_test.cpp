/*
 * Tests the raster functions, which keep a list of colours and a phase, and check how they paint,
 * blend or copy those colours onto images line by line, smooth the list, step the phase, and write
 * and read a "RST{" text block or file. Owner types destroy each raster and image a test makes,
 * whatever the test's outcome. Reference functions recompute the expected colour index, blend and
 * smoothing independently, and results are compared against them. Errors are checked through
 * captured standard output: a rejected call must print exactly one "RASTER error" line, or "IMG
 * error" for the image line painters, and an accepted call must print nothing.
 */
#include "raster/raster.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Owners that destroy what a test made, whatever the test's outcome.
struct RasterOwner {
    // May be null; the destructor then does nothing.
    Raster* raster;
    explicit RasterOwner(Raster* r) : raster(r) {}
    ~RasterOwner()
    {
        // The null check matters because raster_destroy prints "RASTER error" for a raster that is
        // already null, which would add an unexpected line to output that a test captures.
        if (raster) raster_destroy(&raster);
    }
    // Arrow and get give tests direct access to count, phase and colours without taking ownership
    // away from this owner.
    Raster* operator->() const { return raster; }
    Raster* get() const { return raster; }
};

struct ImageOwner {
    Image* image;
    // The image is created and then sized at once, so every test starts with a width × height
    // pixel buffer; the destructor releases it unconditionally.
    ImageOwner(int32_t width, int32_t height) : image(image_new())
    {
        image_resize(image, width, height);
    }
    ~ImageOwner() { image_destroy(&image); }
    Image* operator->() const { return image; }
    Image* get() const { return image; }
};

// The order matters: raster_resize turns every colour black and sets the phase to 0, so the
// colours and the phase are written only after it. For {1, 2, 3} with phase 2 the result has count
// 3, those colours and phase 2.
RasterOwner make_raster(const std::vector<uint32_t>& colours, int32_t phase = 0)
{
    RasterOwner r(raster_new());
    raster_resize(r.get(), int32_t(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i) r->colours[i] = colours[i];
    r->phase = phase;
    return r;
}

// A deterministic, non-trivial picture: every pixel differs from its neighbours.
void fill_pattern(Image* image, uint32_t seed = 1)
{
    // A fixed seed gives the same picture on every run, and masking to 24 bits keeps each pixel a
    // plain RGB colour.
    std::mt19937 random(seed);
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x)
            image_put_pixel(image, x, y, random() & 0xFFFFFF);
}

std::vector<uint32_t> random_colours(size_t n, uint32_t seed)
{
    // The same n and seed always give the same list of 24-bit colours, so a failing case can be
    // repeated.
    std::mt19937 random(seed);
    std::vector<uint32_t> colours(n);
    for (auto& c : colours) c = random() & 0xFFFFFF;
    return colours;
}

std::vector<uint32_t> colours_of(const Raster* r)
{
    // Copies exactly count colours so whole lists can be compared with EXPECT_EQ.
    return std::vector<uint32_t>(r->colours, r->colours + r->count);
}

// The colour of line k: colours[(phase + k) mod count], taking the phase
// into range as a true modulo.
uint32_t line_colour(const std::vector<uint32_t>& colours, int32_t phase, int32_t k)
{
    int64_t n = int64_t(colours.size());
    // Adding n after the first % turns C++'s signed remainder into a true modulo, and 64-bit
    // arithmetic keeps phase + k from overflowing. Example: phase −1, k 0, n 5 gives (−1 % 5 + 5)
    // % 5 = 4, so colours[4].
    int64_t i = ((int64_t(phase) + k) % n + n) % n;
    return colours[size_t(i)];
}

uint32_t blend_reference(uint32_t p, uint32_t q, uint32_t alpha)
{
    // Per channel, p is weighted by 256 − alpha and q by alpha, and the sum is divided by 256 with
    // the fraction cut. Example: p 0, q 0xFF, alpha 128 gives 255·128/256 = 127.5, cut to 127, so
    // 0x7F.
    uint32_t ia = 256 - alpha;
    uint32_t r = (((p >> 16) & 0xFF) * ia + ((q >> 16) & 0xFF) * alpha) / 256;
    uint32_t g = (((p >> 8) & 0xFF) * ia + ((q >> 8) & 0xFF) * alpha) / 256;
    uint32_t b = ((p & 0xFF) * ia + (q & 0xFF) * alpha) / 256;
    return r << 16 | g << 8 | b;
}

// Straight from the definition: 2 × centre plus r wrapped right and r
// mirrored left neighbours, divided by 2r + 2 per channel.
std::vector<uint32_t> smooth_reference(const std::vector<uint32_t>& c, int32_t r)
{
    const int64_t n = int64_t(c.size());
    std::vector<uint32_t> out(c.size());
    for (int64_t i = 0; i < n; ++i) {
        uint32_t colour = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            int64_t sum = 2 * ((c[size_t(i)] >> shift) & 0xFF);
            for (int64_t k = r; k >= 1; --k) {
                // The right side wraps with (i + k) % n, so a radius larger than the list counts
                // some colours more than once.
                sum += (c[size_t((i + k) % n)] >> shift) & 0xFF;
                // The left side mirrors: for k > i the index is k − i, then wrapped. For i 0, k 2,
                // n 6 it takes index 2 rather than index 4.
                sum += (c[size_t((i >= k ? i - k : k - i) % n)] >> shift) & 0xFF;
            }
            // The weights total 2 + 2r, so the sum is divided by 2r + 2 with the fraction cut.
            colour |= uint32_t(sum / (2 * r + 2)) << shift;
        }
        out[size_t(i)] = colour;
    }
    return out;
}

std::string captured(const std::function<void()>& action)
{
    // Everything the action prints to standard output is returned, so tests can demand exact
    // silence or exactly one error line.
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(raster, new_raster_has_256_black_colours_and_phase_0)
{
    RasterOwner r(raster_new());
    ASSERT_NE(r.get(), nullptr);
    // A new raster has 256 colours, all black, and phase 0.
    EXPECT_EQ(r->count, 256);
    EXPECT_EQ(r->phase, 0);
    EXPECT_EQ(colours_of(r.get()), std::vector<uint32_t>(256, 0));
}

TEST(raster, destroy_nulls_the_owner_and_a_second_destroy_is_reported)
{
    Raster* r = raster_new();
    // Destroying prints nothing and sets the caller's pointer to null; destroying that null
    // pointer again, or passing a null pointer-to-pointer, is reported.
    EXPECT_EQ(captured([&] { raster_destroy(&r); }), "");
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(captured([&] { raster_destroy(&r); }), "RASTER error\n");
    EXPECT_EQ(captured([] { raster_destroy(nullptr); }), "RASTER error\n");
}

TEST(raster, resize_gives_black_colours_and_phase_0_and_rejects_negative_sizes)
{
    auto r = make_raster({1, 2, 3}, 2);
    // Resizing blacks every colour and resets the phase from 2 to 0.
    raster_resize(r.get(), 5);
    EXPECT_EQ(r->phase, 0);
    EXPECT_EQ(colours_of(r.get()), std::vector<uint32_t>(5, 0));

    auto kept = make_raster({1, 2, 3}, 2);
    // A negative size is reported and leaves count, phase and colours exactly as they were.
    EXPECT_EQ(captured([&] { raster_resize(kept.get(), -1); }), "RASTER error\n");
    EXPECT_EQ(kept->count, 3);
    EXPECT_EQ(kept->phase, 2);
    EXPECT_EQ(colours_of(kept.get()), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(raster, clear_blacks_the_colours_and_keeps_the_phase)
{
    auto r = make_raster({7, 8, 9}, 1);
    // Clearing blacks the colours but keeps the phase.
    raster_clear(r.get());
    EXPECT_EQ(colours_of(r.get()), std::vector<uint32_t>(3, 0));
    EXPECT_EQ(r->phase, 1);
}

TEST(raster, duplicate_copies_the_colours_but_not_the_phase)
{
    auto source = make_raster(random_colours(12, 3), 5);
    // The copy has equal colours in its own array, so the pointers differ, and its phase is 0
    // instead of the source's 5.
    RasterOwner copy(raster_duplicate(source.get()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->phase, 0);
    EXPECT_EQ(colours_of(copy.get()), colours_of(source.get()));
    EXPECT_NE(copy->colours, source->colours);
}

TEST(raster, equal_ignores_the_phase_and_compares_count_and_colours)
{
    auto a = make_raster({1, 2, 3}, 0);
    auto b = make_raster({1, 2, 3}, 2);
    auto shorter = make_raster({1, 2}, 0);
    auto different = make_raster({1, 2, 4}, 0);
    // Equality ignores the phase; a shorter list compares unequal without printing, while a null
    // argument gives 0 and prints the error line.
    EXPECT_EQ(captured([&] { EXPECT_EQ(raster_equal(a.get(), b.get()), 1); }), "");
    EXPECT_EQ(captured([&] { EXPECT_EQ(raster_equal(a.get(), shorter.get()), 0); }), "");
    EXPECT_EQ(raster_equal(a.get(), different.get()), 0);
    EXPECT_EQ(captured([&] { EXPECT_EQ(raster_equal(a.get(), nullptr), 0); }), "RASTER error\n");
}

// Drawing by rows and by columns against the definition, for lists shorter
// and longer than the image and phases inside and outside 0 … count − 1.
struct DrawCase {
    // Number of colours, phase, then the image's width and height.
    int32_t count, phase, width, height;
};

class raster_draw : public testing::TestWithParam<DrawCase> {};

TEST_P(raster_draw, rows_and_columns_take_colour_phase_plus_line_mod_count)
{
    const DrawCase c = GetParam();
    const auto colours = random_colours(size_t(c.count), 7);
    auto r = make_raster(colours, c.phase);
    ImageOwner rows(c.width, c.height), columns(c.width, c.height);
    fill_pattern(rows.get());
    fill_pattern(columns.get());
    // Drawing must print nothing for any case here.
    EXPECT_EQ(captured([&] {
                  raster_draw_rows(r.get(), rows.get());
                  raster_draw_columns(r.get(), columns.get());
              }),
              "");
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            // Every pixel of row y takes line_colour(phase, y), and every pixel of column x takes
            // line_colour(phase, x).
            ASSERT_EQ(image_get_pixel(rows.get(), x, y), line_colour(colours, c.phase, y))
                << x << "," << y;
            ASSERT_EQ(image_get_pixel(columns.get(), x, y), line_colour(colours, c.phase, x))
                << x << "," << y;
        }
    // Drawing never moves the phase.
    EXPECT_EQ(r->phase, c.phase);
}

// Cases cover fewer colours than lines (3 for 5 rows, so colours repeat), a single colour, a count
// equal to the height, the last in-range phase 239, more colours than lines, phases −1 and 12
// taken modulo 5 to 4 and 2, images of width or height 0, and 4100 columns.
INSTANTIATE_TEST_SUITE_P(cases, raster_draw,
                         testing::Values(DrawCase{3, 2, 4, 5}, DrawCase{1, 0, 3, 3},
                                         DrawCase{240, 0, 320, 240}, DrawCase{240, 239, 320, 240},
                                         DrawCase{96, 17, 320, 8}, DrawCase{500, 3, 7, 9},
                                         DrawCase{5, -1, 6, 6}, DrawCase{5, 12, 6, 6},
                                         DrawCase{4, 0, 0, 3}, DrawCase{4, 0, 3, 0},
                                         DrawCase{7, 2, 4100, 3}));

TEST(raster, draw_rows_example_with_count_3_and_phase_2)
{
    auto r = make_raster({0x10, 0x20, 0x30}, 2);
    ImageOwner image(2, 5);
    raster_draw_rows(r.get(), image.get());
    // Row y takes colours[(2 + y) mod 3]: row 0 gets colours[2] = 0x30, row 1 wraps to colours[0]
    // = 0x10, and the pattern repeats.
    const uint32_t expected[5] = {0x30, 0x10, 0x20, 0x30, 0x10};
    for (int32_t y = 0; y < 5; ++y) EXPECT_EQ(image_get_pixel(image.get(), 1, y), expected[y]);
}

TEST(raster, static_record_with_static_colours_draws)
{
    static uint32_t colours[2] = {0xAA, 0xBB};
    // Braced in field order count, phase, colours, with a static array not made by raster_new.
    // Column x takes colours[(1 + x) mod 2], so 0xBB, 0xAA, 0xBB.
    Raster r{2, 1, colours};
    ImageOwner image(3, 1);
    raster_draw_columns(&r, image.get());
    EXPECT_EQ(image_get_pixel(image.get(), 0, 0), 0xBBu);
    EXPECT_EQ(image_get_pixel(image.get(), 1, 0), 0xAAu);
    EXPECT_EQ(image_get_pixel(image.get(), 2, 0), 0xBBu);
}

TEST(raster, blend_weights_each_channel_in_place_and_cuts_fractions)
{
    struct Case {
        uint32_t p, q;
        int32_t alpha;
        uint32_t expected;
    };
    // Examples: 0 towards 0xFFFFFF at 128 is 127.5, cut to 0x7F per channel. 0x10 towards 0xF0 at
    // 64 is (16·192 + 240·64)/256 = 72 = 0x48. Alpha 0 keeps p, 256 gives q, and 255 turns
    // 0xFF00FF towards 0x00FF00 into 0x00FE00, because 255·255/256 = 254.
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 128, 0x7F7F7F}, {0x102030, 0xF0E0D0, 64, 0x485058},
        {0xFFFFFF, 0x000000, 1, 0xFEFEFE},   {0x123456, 0xABCDEF, 0, 0x123456},
        {0x123456, 0xABCDEF, 256, 0xABCDEF}, {0xFF00FF, 0x00FF00, 255, 0x00FE00},
    };
    for (const Case& c : cases) {
        ImageOwner image(3, 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) image_put_pixel(image.get(), x, y, c.p);
        image_blend_row(image.get(), 1, c.q, c.alpha);
        image_blend_column(image.get(), 0, c.q, c.alpha);
        // (2, 1) lies only on blended row 1 and (0, 0) only on blended column 0; (0, 1) lies on
        // both, is blended twice and so is not checked.
        EXPECT_EQ(image_get_pixel(image.get(), 2, 1), c.expected) << std::hex << c.p << " " << c.q;
        EXPECT_EQ(image_get_pixel(image.get(), 0, 0), c.expected) << std::hex << c.p << " " << c.q;
        EXPECT_EQ(image_get_pixel(image.get(), 2, 0), c.p);  // neither the row nor the column
        // Checking the table against blend_reference backs the reference used by the later blend
        // tests.
        EXPECT_EQ(c.expected, blend_reference(c.p, c.q, uint32_t(c.alpha)));
    }
}

TEST(raster, blend_rows_and_columns_blend_each_line_towards_its_colour)
{
    const auto colours = random_colours(7, 11);
    auto r = make_raster(colours, 4);
    ImageOwner original(13, 9), rows(13, 9), columns(13, 9);
    fill_pattern(original.get(), 5);
    // Rows and columns are blended on separate copies of one original, so each result is checked
    // against unblended pixels.
    image_copy(original.get(), rows.get());
    image_copy(original.get(), columns.get());
    raster_blend_rows(r.get(), rows.get(), 100);
    raster_blend_columns(r.get(), columns.get(), 100);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 13; ++x) {
            uint32_t p = image_get_pixel(original.get(), x, y);
            ASSERT_EQ(image_get_pixel(rows.get(), x, y),
                      blend_reference(p, line_colour(colours, 4, y), 100));
            ASSERT_EQ(image_get_pixel(columns.get(), x, y),
                      blend_reference(p, line_colour(colours, 4, x), 100));
        }
}

TEST(raster, blend_with_alpha_0_keeps_the_image_and_with_256_equals_draw)
{
    auto r = make_raster(random_colours(5, 2), 3);
    ImageOwner original(11, 7), image(11, 7), drawn(11, 7);
    fill_pattern(original.get());
    image_copy(original.get(), image.get());
    raster_blend_columns(r.get(), image.get(), 0);
    raster_blend_rows(r.get(), image.get(), 0);
    EXPECT_EQ(image_equal(image.get(), original.get()), 1);

    // With alpha 256 each pixel becomes its line colour, so blending columns matches drawing them;
    // blending rows afterwards then overwrites every pixel, matching rows drawn on top of the
    // drawn columns.
    raster_blend_columns(r.get(), image.get(), 256);
    raster_draw_columns(r.get(), drawn.get());
    EXPECT_EQ(image_equal(image.get(), drawn.get()), 1);
    raster_blend_rows(r.get(), image.get(), 256);
    raster_draw_rows(r.get(), drawn.get());
    EXPECT_EQ(image_equal(image.get(), drawn.get()), 1);
}

TEST(raster, copy_to_rows_writes_the_first_min_count_width_columns_only)
{
    for (int32_t count : {96, 400}) {
        const auto colours = random_colours(size_t(count), 9);
        auto r = make_raster(colours, 50);
        ImageOwner original(320, 8), image(320, 8);
        fill_pattern(original.get());
        image_copy(original.get(), image.get());
        raster_copy_to_rows(r.get(), image.get());
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                // Column x takes colours[x] with no phase applied, although the phase is 50. Only
                // the first min(count, width) columns change: with 96 colours columns 96 … 319
                // keep their pixels, while with 400 colours all 320 columns change and colours 320
                // … 399 go unused.
                uint32_t expected =
                    x < count ? colours[size_t(x)] : image_get_pixel(original.get(), x, y);
                ASSERT_EQ(image_get_pixel(image.get(), x, y), expected)
                    << count << ": " << x << "," << y;
            }
    }
}

TEST(raster, advance_steps_the_phase_and_wraps_at_count)
{
    auto r = make_raster({1, 2, 3}, 0);
    std::vector<int32_t> phases;
    for (int i = 0; i < 4; ++i) {
        raster_advance(r.get());
        phases.push_back(r->phase);
    }
    // The phase steps 1, 2, then wraps to 0 at count 3, then 1.
    EXPECT_EQ(phases, (std::vector<int32_t>{1, 2, 0, 1}));
    r->phase = INT32_MAX;  // out of range, written by the owner
    raster_advance(r.get());
    // A phase outside 0 … count − 1, here INT32_MAX, advances to 0.
    EXPECT_EQ(r->phase, 0);
}

TEST(raster, smooth_radius_1_example_mirrors_left_and_wraps_right)
{
    auto r = make_raster({0x000000, 0x0000FF, 0x000000, 0x000000});
    raster_smooth(r.get(), 1);
    // Only index 1 holds blue 255. Index 0: 0 + right 255 + mirrored left 255 = 510, / 4 = 127.
    // Index 1: 2·255 + 0 + 0 = 510, / 4 = 127. Index 2: right 0 + left 255 = 255, / 4 = 63 = 0x3F.
    // Index 3 wraps right to index 0 and gets 0.
    EXPECT_EQ(colours_of(r.get()), (std::vector<uint32_t>{0x00007F, 0x00007F, 0x00003F, 0x000000}));
}

TEST(raster, smooth_radius_2_at_index_0_takes_1_and_2_on_both_sides)
{
    // Index 0: 2·0 + (10 + 20) right + (10 + 20) left mirrored = 60, / 6 = 10.
    // A wrapped left side would have taken 40 and 50 instead.
    auto r = make_raster({0, 10, 20, 30, 40, 50});
    raster_smooth(r.get(), 2);
    EXPECT_EQ(r->colours[0], 10u);
}

TEST(raster, smooth_matches_the_definition_for_all_small_counts_and_radii)
{
    for (int32_t count = 1; count <= 9; ++count)
        for (int32_t radius = 1; radius <= 2 * count + 3; ++radius) {
            const auto colours = random_colours(size_t(count), uint32_t(count * 100 + radius));
            auto r = make_raster(colours, 0);
            raster_smooth(r.get(), radius);
            ASSERT_EQ(colours_of(r.get()), smooth_reference(colours, radius))
                << count << " r=" << radius;
        }
    // Radii just under, at and over the count of 240, and far above it.
    for (int32_t radius : {1, 2, 5, 239, 240, 241, 700, 4110, 4111, 9000}) {
        const auto colours = random_colours(240, uint32_t(radius));
        auto r = make_raster(colours, 0);
        raster_smooth(r.get(), radius);
        ASSERT_EQ(colours_of(r.get()), smooth_reference(colours, radius)) << "240 r=" << radius;
    }
    // The largest sums, every channel 255, on both sides of the radius up to
    // which the three channels' sums are kept side by side in one 64-bit
    // value; in lists shorter and longer than the radius.
    for (int32_t radius : {4110, 4111})
        for (size_t count : {240, 4200}) {
            // A list of pure white must stay white: each channel sums 255 · (2r + 2), which
            // divides back to exactly 255, so any lost carry or overflow in a sum shows as a
            // changed colour.
            auto white = make_raster(std::vector<uint32_t>(count, 0xFFFFFF), 0);
            raster_smooth(white.get(), radius);
            ASSERT_EQ(colours_of(white.get()), std::vector<uint32_t>(count, 0xFFFFFF))
                << radius << " " << count;
        }
}

TEST(raster, smooth_with_a_huge_radius_returns_at_once_and_keeps_a_flat_list)
{
    auto r = make_raster(std::vector<uint32_t>(240, 0x80FF01), 0);
    // A flat list smooths to itself for any radius, so an unchanged list is the right result
    // however the call ends.
    raster_smooth(r.get(), INT32_MAX);
    EXPECT_EQ(colours_of(r.get()), std::vector<uint32_t>(240, 0x80FF01));
}

TEST(raster, smooth_rejects_radius_0_or_less_and_changes_nothing)
{
    const auto colours = random_colours(6, 4);
    auto r = make_raster(colours, 0);
    // Radius 0 and negative radii are each reported, and the list stays exactly as it was.
    EXPECT_EQ(captured([&] { raster_smooth(r.get(), 0); }), "RASTER error\n");
    EXPECT_EQ(captured([&] { raster_smooth(r.get(), -3); }), "RASTER error\n");
    EXPECT_EQ(colours_of(r.get()), colours);
}

TEST(raster, count_0_draws_nothing_and_smooths_nothing_silently)
{
    RasterOwner r(raster_new());
    // Resizing to 0 leaves an empty list with phase 0.
    raster_resize(r.get(), 0);
    ImageOwner original(5, 4), image(5, 4);
    fill_pattern(original.get());
    image_copy(original.get(), image.get());
    // With no colours, every operation, including smoothing, advancing and clearing, must print
    // nothing and leave the image unchanged.
    EXPECT_EQ(captured([&] {
                  raster_draw_rows(r.get(), image.get());
                  raster_draw_columns(r.get(), image.get());
                  raster_blend_rows(r.get(), image.get(), 128);
                  raster_blend_columns(r.get(), image.get(), 128);
                  raster_copy_to_rows(r.get(), image.get());
                  raster_smooth(r.get(), 2);
                  raster_advance(r.get());
                  raster_clear(r.get());
              }),
              "");
    EXPECT_EQ(image_equal(image.get(), original.get()), 1);
    EXPECT_EQ(r->count, 0);
    EXPECT_EQ(r->phase, 0);
}

TEST(raster, rejected_calls_print_the_raster_error_line)
{
    RasterOwner r(raster_new());
    ImageOwner image(4, 4);
    // Count 3 but no colour array; every call below that reaches the colours must reject it.
    Raster no_colours{3, 0, nullptr};
    const std::vector<std::function<void()>> calls = {
        [&] { raster_resize(nullptr, 3); },
        [&] { raster_clear(nullptr); },
        [&] { raster_clear(&no_colours); },
        [&] { EXPECT_EQ(raster_duplicate(nullptr), nullptr); },
        [&] { EXPECT_EQ(raster_duplicate(&no_colours), nullptr); },
        [&] { raster_draw_rows(nullptr, image.get()); },
        [&] { raster_draw_rows(r.get(), nullptr); },
        [&] { raster_draw_columns(&no_colours, image.get()); },
        [&] { raster_blend_rows(r.get(), nullptr, 5); },
        [&] { raster_blend_columns(nullptr, image.get(), 5); },
        [&] { raster_copy_to_rows(&no_colours, image.get()); },
        [&] { raster_advance(nullptr); },
        [&] { raster_advance(&no_colours); },
        [&] { raster_smooth(nullptr, 2); },
        [&] { raster_smooth(&no_colours, 2); },
    };
    // Each rejected call must print exactly one error line; the index identifies a failing call.
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(captured(calls[i]), "RASTER error\n") << "call " << i;
}

TEST(raster, line_painters_report_a_null_image_with_the_image_error_line)
{
    // The image line painters report a null image with the image error line, not the raster one.
    for (const auto& call : std::vector<std::function<void()>>{
             [] { image_fill_row(nullptr, 0, 1); }, [] { image_fill_column(nullptr, 0, 1); },
             [] { image_blend_row(nullptr, 0, 1, 128); },
             [] { image_blend_column(nullptr, 0, 1, 128); }})
        EXPECT_EQ(captured(call), "IMG error\n");
}

TEST(raster, line_painters_fill_one_line_and_ignore_lines_outside_silently)
{
    ImageOwner original(4, 3), image(4, 3);
    fill_pattern(original.get());
    image_copy(original.get(), image.get());
    EXPECT_EQ(captured([&] {
                  // Row 3 and column 4 lie one past the last line of a 4 × 3 image, and −1 one
                  // before the first; none of these may change a pixel or print anything.
                  image_fill_row(image.get(), -1, 7);
                  image_fill_row(image.get(), 3, 7);
                  image_fill_column(image.get(), -1, 7);
                  image_fill_column(image.get(), 4, 7);
                  image_blend_row(image.get(), 3, 7, 256);
                  image_blend_column(image.get(), 4, 7, 256);
              }),
              "");
    EXPECT_EQ(image_equal(image.get(), original.get()), 1);

    image_fill_row(image.get(), 2, 0xABCDEF);
    image_fill_column(image.get(), 3, 0x123456);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            // (3, 2) lies on both filled lines and ends with the column's colour, since the column
            // is filled after the row.
            uint32_t expected = x == 3   ? 0x123456
                                : y == 2 ? 0xABCDEF
                                         : image_get_pixel(original.get(), x, y);
            EXPECT_EQ(image_get_pixel(image.get(), x, y), expected) << x << "," << y;
        }
}

// ---- Text form and files ----------------------------------------------------

TEST(raster_text, writes_count_phase_and_eight_hex_colours_a_line)
{
    std::vector<uint32_t> colours(9);
    // Colours are written as six upper-case hex digits, eight to a line, after a line holding
    // count and phase; the ninth colour, 0xABCDEF, starts a new line.
    for (uint32_t i = 0; i < 9; ++i) colours[i] = i * 0x111111;
    colours[8] = 0xABCDEF;
    auto r = make_raster(colours, 4);
    char* text = raster_to_text(r.get());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text,
                 "RST{\n9 4\n000000 111111 222222 333333 444444 555555 666666 777777\nABCDEF\n}\n");
    std::free(text);

    RasterOwner empty(raster_new());
    raster_resize(empty.get(), 0);
    // An empty raster is written with phase 0 even though its phase is 5.
    empty->phase = 5;
    text = raster_to_text(empty.get());
    EXPECT_STREQ(text, "RST{\n0 0\n}\n");
    std::free(text);
}

TEST(raster_text, a_phase_out_of_range_is_written_as_drawing_takes_it)
{
    // Phase −1 with 4 colours is written as 3, its true modulo.
    auto r = make_raster({1, 2, 3, 4}, -1);
    char* text = raster_to_text(r.get());
    EXPECT_STREQ(text, "RST{\n4 3\n000001 000002 000003 000004\n}\n");
    std::free(text);
}

TEST(raster_text, reads_back_what_it_writes_phase_included)
{
    // Count 8 fills exactly one line; the phase is 3 only when it lies inside 0 … count − 1.
    for (int32_t count : {0, 1, 8, 240}) {
        auto r = make_raster(random_colours(size_t(count), 21), count > 3 ? 3 : 0);
        // A value using all 32 bits must survive, not just the 24 bits of a colour.
        if (count > 0) r->colours[0] = 0xFFFFFFFF;  // any 32-bit value survives
        char* text = raster_to_text(r.get());
        ASSERT_NE(text, nullptr);
        RasterOwner back(raster_from_text(text));
        std::free(text);
        ASSERT_NE(back.get(), nullptr) << count;
        EXPECT_EQ(raster_equal(back.get(), r.get()), 1);
        EXPECT_EQ(back->phase, r->phase);
    }
}

TEST(raster_text, reading_skips_leading_text_and_takes_any_white_space)
{
    // Text before the tag is skipped, tabs, spaces, line feeds and carriage returns all separate
    // values, and hex digits may be fewer than six and in either case.
    RasterOwner r(raster_from_text("colours: RST{ 3\t1\n a  0B\r\n00fFfF }"));
    ASSERT_NE(r.get(), nullptr);
    EXPECT_EQ(r->phase, 1);
    EXPECT_EQ(colours_of(r.get()), (std::vector<uint32_t>{0xA, 0xB, 0xFFFF}));
}

TEST(raster_text, malformed_blocks_are_reported_and_give_null)
{
    const char* texts[] = {
        "",
        "RST",
        "RST{",
        "RST{\n2\n",
        "RST{\n2 0\n000001\n}\n",           // one colour short
        "RST{\n2 2\n000001 000002\n}\n",    // phase outside 0 … count − 1
        "RST{\n0 1\n}\n",                   // phase of an empty raster
        "RST{\n2 0\n000001 000002\n",       // no closing brace
        "RST{\n2 0\n000001 000002 3\n}\n",  // more colours than counted
        "RST{\n1 0\n123456789\n}\n",        // nine hex digits
        "RST{\n1 0\n00000G\n}\n",
        "RST{\n-1 0\n}\n",
        "RST{\n2147483647 0\n0 0 0\n}\n",  // a count the text cannot hold
        "RST{\n99999999999 0\n}\n",
        "RST{\n2 0\n000001000002\n}\n",
    };
    // Each malformed text must give null with exactly one error line, including twelve digits
    // written as one run with no separator.
    for (const char* text : texts)
        EXPECT_EQ(captured([&] { EXPECT_EQ(raster_from_text(text), nullptr) << text; }),
                  "RASTER error\n")
            << text;
    EXPECT_EQ(captured([] { EXPECT_EQ(raster_from_text(nullptr), nullptr); }), "RASTER error\n");
}

TEST(raster_text, every_prefix_of_a_valid_text_fails_cleanly)
{
    auto r = make_raster(random_colours(10, 8), 9);
    char* text = raster_to_text(r.get());
    ASSERT_NE(text, nullptr);
    const std::string full(text);
    std::free(text);
    const size_t brace = full.rfind('}');
    // Prefixes stop before the last '}', so each one lacks at least the closing brace and must be
    // rejected.
    for (size_t n = 0; n <= brace; ++n) {
        const std::string prefix = full.substr(0, n);
        testing::internal::CaptureStdout();
        Raster* back = raster_from_text(prefix.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "RASTER error\n") << n;
        EXPECT_EQ(back, nullptr) << n;
        // Destroys a raster that was wrongly read, so a failing check does not also leak it.
        if (back) raster_destroy(&back);
    }
}

class raster_file : public testing::Test {
protected:
    std::filesystem::path folder;
    void SetUp() override
    {
        // A random number in the folder's name keeps separate test runs apart; TearDown removes
        // the folder and every file in it.
        folder = std::filesystem::temp_directory_path() /
                 ("raster_test_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string path(const char* name) const { return (folder / name).string(); }
};

TEST_F(raster_file, save_then_load_gives_an_equal_raster)
{
    auto r = make_raster(random_colours(240, 33), 17);
    const std::string file = path("bars.rst");
    // Saving returns 1 and prints nothing; loading gives equal colours and the same phase, 17.
    EXPECT_EQ(captured([&] { EXPECT_EQ(raster_save(r.get(), file.c_str()), 1); }), "");
    RasterOwner back(raster_load(file.c_str()));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(raster_equal(back.get(), r.get()), 1);
    EXPECT_EQ(back->phase, 17);
}

TEST_F(raster_file, missing_or_foreign_files_and_bad_arguments_are_reported)
{
    const std::string foreign = path("foreign.txt");
    std::ofstream(foreign) << "P3\n1 1\n255\n0 0 0\n";
    const std::string empty = path("empty.txt");
    // Constructing the stream creates the file with no content.
    std::ofstream{empty};
    auto r = make_raster({1, 2}, 0);
    RasterOwner none(raster_new());
    raster_resize(none.get(), 0);
    // Covered: a missing file, a plain picture file, an empty file, null paths, a null raster, a
    // raster with no colours, which cannot be saved even though its text form exists, and a folder
    // that does not exist.
    const std::vector<std::function<void()>> calls = {
        [&] { EXPECT_EQ(raster_load(path("missing").c_str()), nullptr); },
        [&] { EXPECT_EQ(raster_load(foreign.c_str()), nullptr); },
        [&] { EXPECT_EQ(raster_load(empty.c_str()), nullptr); },
        [&] { EXPECT_EQ(raster_load(nullptr), nullptr); },
        [&] { EXPECT_EQ(raster_save(r.get(), nullptr), 0); },
        [&] { EXPECT_EQ(raster_save(nullptr, path("x").c_str()), 0); },
        [&] { EXPECT_EQ(raster_save(none.get(), path("x").c_str()), 0); },
        [&] { EXPECT_EQ(raster_save(r.get(), path("no/such/folder").c_str()), 0); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(captured(calls[i]), "RASTER error\n") << "call " << i;
}
