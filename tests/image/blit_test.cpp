// Blitting with clipping and transparent black, run tables and scaling.
#include <cstdlib>

#include "image/blit.hpp"
#include "test_util.hpp"

namespace {

// ---- Clipping -------------------------------------------------------------

struct ClipCase {
    const char* name;
    // The rectangle given, in the order sx, sy, dx, dy, w, h that the checks below read.
    BlitRect in;
    // Whether image_blit_clip should report anything left to draw.
    bool drawn;
    BlitRect out;  // when drawn
};

// Source 10 × 8, destination 20 × 16.
const ClipCase clip_cases[] = {
    {"inside", {0, 0, 5, 4, 10, 8}, true, {0, 0, 5, 4, 10, 8}},
    {"negative_destination_x", {0, 0, -3, 0, 10, 8}, true, {3, 0, 0, 0, 7, 8}},
    {"negative_destination_y", {0, 0, 0, -5, 10, 8}, true, {0, 5, 0, 0, 10, 3}},
    {"past_destination_right", {0, 0, 15, 0, 10, 8}, true, {0, 0, 15, 0, 5, 8}},
    {"past_destination_bottom", {0, 0, 0, 12, 10, 8}, true, {0, 0, 0, 12, 10, 4}},
    {"at_destination_width", {0, 0, 20, 0, 10, 8}, false, {}},
    {"at_destination_height", {0, 0, 0, 16, 10, 8}, false, {}},
    {"one_left_of_touching", {0, 0, -11, 0, 10, 8}, false, {}},
    {"touching_left_edge", {0, 0, -10, 0, 10, 8}, false, {}},
    {"touching_top_edge", {0, 0, 0, -8, 10, 8}, false, {}},
    {"last_destination_column", {0, 0, 19, 0, 10, 8}, true, {0, 0, 19, 0, 1, 8}},
    {"source_past_right_edge", {6, 0, 0, 0, 10, 8}, true, {6, 0, 0, 0, 4, 8}},
    {"source_past_bottom_edge", {0, 5, 0, 0, 10, 8}, true, {0, 5, 0, 0, 10, 3}},
    {"negative_source_corner", {-2, -3, 4, 4, 10, 8}, true, {0, 0, 6, 7, 8, 5}},
    {"source_at_its_width", {10, 0, 0, 0, 5, 5}, false, {}},
    {"source_left_of_image", {-6, 0, 0, 0, 5, 5}, false, {}},
    {"zero_size", {0, 0, 0, 0, 0, 0}, false, {}},
    {"negative_size", {0, 0, 5, 5, -2, 3}, false, {}},
    {"both_corners_negative", {-5, 0, -5, 0, 10, 8}, true, {0, 0, 0, 0, 5, 8}},
    {"source_clip_leaves_nothing", {-3, 0, 2, 0, 3, 8}, false, {}},
    {"extreme_values", {INT32_MAX, 0, INT32_MIN, 0, INT32_MAX, 8}, false, {}},
    {"extreme_size", {0, 0, -2, -1, INT32_MAX, INT32_MAX}, true, {2, 1, 0, 0, 8, 7}},
};

// Each rectangle is clipped in place for a 10 × 8 source and a 20 × 16 destination; moving one
// corner shifts the other by the same amount and shrinks the size, e.g. negative_source_corner: sx
// −2 → 0 moves dx 4 → 6 and w 10 → 8, sy −3 → 0 moves dy 4 → 7 and h 8 → 5.
TEST(BlitClip, clips_to_both_images)
{
    for (const ClipCase& c : clip_cases) {
        BlitRect rect = c.in;
        // A wrong verdict ends the whole test at once.
        ASSERT_EQ(image_blit_clip(rect, 10, 8, 20, 16), c.drawn) << c.name;
        if (!c.drawn) continue;
        EXPECT_EQ(rect.sx, c.out.sx) << c.name;
        EXPECT_EQ(rect.sy, c.out.sy) << c.name;
        EXPECT_EQ(rect.dx, c.out.dx) << c.name;
        EXPECT_EQ(rect.dy, c.out.dy) << c.name;
        EXPECT_EQ(rect.w, c.out.w) << c.name;
        EXPECT_EQ(rect.h, c.out.h) << c.name;
    }
}

// ---- Blitting -------------------------------------------------------------

class Blit : public testing::Test {
protected:
    // A 10 × 2 sprite whose pixel (x, y) is 0x100 * (y + 1) + x + 1 and a
    // 12 × 4 destination filled with 0xEEEEEE.
    void SetUp() override
    {
        // Every sprite pixel is nonzero, so none of it is transparent.
        sprite_ = make_image(10, 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 10; ++x) sprite_->pixels[y * 10 + x] = sprite_pixel(x, y);
        frame_ = make_image(12, 4, std::vector<uint32_t>(48, background));
    }
    static uint32_t sprite_pixel(int32_t x, int32_t y) { return uint32_t(0x100 * (y + 1) + x + 1); }
    std::string blit(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w, int32_t h)
    {
        // Returns what printed_by collects while the blit runs, so a test can require that nothing
        // was reported.
        return printed_by([&] { image_blit(sprite_.get(), frame_.get(), sx, sy, dx, dy, w, h); });
    }
    // Row-major read of the 12-pixel-wide frame.
    uint32_t at(int32_t x, int32_t y) const { return frame_->pixels[y * 12 + x]; }
    bool untouched() const
    {
        return pixels_of(frame_.get()) == std::vector<uint32_t>(48, background);
    }

    static constexpr uint32_t background = 0xEEEEEE;
    ImagePtr sprite_, frame_;
};

TEST_F(Blit, clips_negative_destination)
{
    // Sprite columns 3 to 9 land on frame columns 0 to 6 of rows 1 and 2; row 0 and columns 7 to
    // 11 keep the background.
    EXPECT_EQ(blit(0, 0, -3, 1, 10, 2), "");
    for (int32_t x = 0; x < 12; ++x) {
        EXPECT_EQ(at(x, 0), background);
        EXPECT_EQ(at(x, 1), x <= 6 ? sprite_pixel(x + 3, 0) : background) << x;
        EXPECT_EQ(at(x, 2), x <= 6 ? sprite_pixel(x + 3, 1) : background) << x;
    }
}

TEST_F(Blit, rectangle_outside_draws_nothing_silently)
{
    // Each misses: dx at the frame's width 12, dx −11 and −10 leaving the sprite wholly left, dy
    // at the height 4, dy −2 wholly above, and sx at the sprite's width.
    const BlitRect misses[] = {{0, 0, 12, 0, 10, 2}, {0, 0, -11, 0, 10, 2}, {0, 0, -10, 0, 10, 2},
                               {0, 0, 0, 4, 10, 2},  {0, 0, 0, -2, 10, 2},  {10, 0, 0, 0, 10, 2}};
    for (const BlitRect& r : misses) EXPECT_EQ(blit(r.sx, r.sy, r.dx, r.dy, r.w, r.h), "");
    EXPECT_TRUE(untouched());
}

TEST_F(Blit, source_rectangle_past_its_edge_copies_existing_columns)
{
    // Only sprite columns 7 to 9 exist, so 3 of the 6 requested columns are copied, to frame
    // columns 0 to 2, and the one-row height leaves row 1 alone.
    EXPECT_EQ(blit(7, 0, 0, 0, 6, 1), "");
    EXPECT_EQ(at(0, 0), sprite_pixel(7, 0));
    EXPECT_EQ(at(2, 0), sprite_pixel(9, 0));
    EXPECT_EQ(at(3, 0), background);
    EXPECT_EQ(at(0, 1), background);
}

TEST_F(Blit, black_is_transparent_and_nothing_else)
{
    // Pixel 0 is exactly 0 and is skipped; pixel 1 differs from black by one bit and is drawn.
    sprite_->pixels[0] = 0x000000;
    sprite_->pixels[1] = 0x000001;
    blit(0, 0, 0, 0, 2, 1);
    EXPECT_EQ(at(0, 0), background);
    EXPECT_EQ(at(1, 0), 0x000001u);
}

TEST(BlitRows, every_width_and_offset_keeps_what_lies_under_black)
{
    // Rows of every width from 1 to 19 (short rows, whole vectors of eight,
    // a vector over a row's last pixels) at several offsets, each source
    // pixel a third black: the frame is the background where the source is
    // black and the source elsewhere, and nothing outside the rectangle moves.
    for (int32_t w = 1; w <= 19; ++w)
        for (int32_t dx : {0, 1, 5}) {
            ImagePtr source = make_image(w, 3);
            for (int32_t i = 0; i < w * 3; ++i)
                source->pixels[i] = i % 3 == 1 ? 0u : uint32_t(0x10000 + i);
            ImagePtr destination = make_image(32, 5, std::vector<uint32_t>(160, 0xEEEEEE));
            image_blit(source.get(), destination.get(), 0, 0, dx, 1, w, 3);
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    const bool inside = y >= 1 && y < 4 && x >= dx && x < dx + w;
                    // Outside the rectangle s is 0, so the expectation there is the background
                    // too.
                    const uint32_t s = inside ? source->pixels[(y - 1) * w + x - dx] : 0u;
                    // ASSERT stops the whole test at the first wrong pixel rather than reporting
                    // every later one.
                    ASSERT_EQ(destination->pixels[y * 32 + x], s != 0 ? s : 0xEEEEEEu)
                        << "width " << w << " at " << dx << ": " << x << "," << y;
                }
        }
}

TEST_F(Blit, missing_image_or_pixels_is_reported)
{
    // A record with a size but no pixel array, which must be reported like a null image.
    Image bare{4, 4, nullptr};
    const std::function<void()> calls[] = {
        [&] { image_blit(nullptr, frame_.get(), 0, 0, 0, 0, 1, 1); },
        [&] { image_blit(sprite_.get(), nullptr, 0, 0, 0, 0, 1, 1); },
        [&] { image_blit(&bare, frame_.get(), 0, 0, 0, 0, 1, 1); },
        [&] { image_blit(sprite_.get(), &bare, 0, 0, 0, 0, 1, 1); },
    };
    for (const auto& call : calls) EXPECT_EQ(printed_by(call), "IMG error\n");
    EXPECT_TRUE(untouched());
}

TEST_F(Blit, same_image_copies_row_by_row_from_the_top_left)
{
    // Shifting a row right by one over itself smears its first pixel.
    ImagePtr row = numbered_image(5, 1);
    // Copying left to right, each write to pixel x + 1 reads pixel x just written, so pixel 0's
    // value spreads along the row.
    image_blit(row.get(), row.get(), 0, 0, 1, 0, 4, 1);
    EXPECT_EQ(pixels_of(row.get()), (std::vector<uint32_t>{1, 1, 1, 1, 1}));
}

TEST_F(Blit, record_over_another_images_pixels_copies_row_by_row_too)
{
    // A record whose pixels start one pixel into the same 20-pixel row: the
    // blit reads what it has just written, as within one image.
    ImagePtr row = numbered_image(20, 1);
    // shifted's pixel i is row's pixel i + 1, so the blit copies row[i] to row[i + 1] and every
    // pixel ends as row's first.
    Image shifted{19, 1, row->pixels + 1};
    image_blit(row.get(), &shifted, 0, 0, 0, 0, 19, 1);
    EXPECT_EQ(pixels_of(row.get()), std::vector<uint32_t>(20, 1));
}

// ---- Run tables -----------------------------------------------------------

std::vector<int32_t> run_table(int32_t a, int32_t b)
{
    // The table is heap memory released with std::free; it holds min(|a|, |b|) + 1 counts, the
    // absolute values taken in 64 bits so INT32_MIN cannot overflow.
    int32_t* table = image_run_table(a, b);
    std::vector<int32_t> v(table, table + std::min(std::abs(int64_t(a)), std::abs(int64_t(b))) + 1);
    std::free(table);
    return v;
}

TEST(RunTable, examples)
{
    // Entry k counts the j in 0 … max whose floor(j × min / max) is k: for (4, 2), j = 0 … 4 gives
    // 0, 0, 1, 1, 2, so {2, 2, 1}; for (0, 5) all six j give 0; signs are ignored.
    EXPECT_EQ(run_table(4, 2), (std::vector<int32_t>{2, 2, 1}));
    EXPECT_EQ(run_table(5, 3), (std::vector<int32_t>{2, 2, 1, 1}));
    EXPECT_EQ(run_table(2, 16), (std::vector<int32_t>{8, 8, 1}));
    EXPECT_EQ(run_table(-4, 2), (std::vector<int32_t>{2, 2, 1}));
    EXPECT_EQ(run_table(0, 5), (std::vector<int32_t>{6}));
    EXPECT_EQ(run_table(0, 0), (std::vector<int32_t>{1}));
}

TEST(RunTable, counts_floor_of_j_times_small_over_big)
{
    // a starts at 1 so big is never 0 in the division below.
    for (int32_t a = 1; a <= 40; ++a)
        for (int32_t b = 0; b <= 40; ++b) {
            int32_t big = std::max(a, b), small = std::min(a, b);
            std::vector<int32_t> expected(size_t(small) + 1, 0);
            for (int32_t j = 0; j <= big; ++j) ++expected[size_t(j * small / big)];
            EXPECT_EQ(run_table(a, b), expected) << a << " " << b;
        }
}

// ---- Scaling --------------------------------------------------------------

int64_t ceil_div(int64_t a, int64_t b)
{
    // Rounds up for a ≥ 0 and b > 0.
    return (a + b - 1) / b;
}

// The nearest-pixel mapping that the scaler keeps.
uint32_t expected_scaled(const Image* source, int32_t nw, int32_t nh, int32_t x, int32_t y)
{
    int64_t w = source->width, h = source->height;
    // When widening, column x takes floor(x × w / nw); when narrowing, the last source column its
    // cell reaches, ceil((x + 1) × w / nw) − 1, e.g. 4 → 2 columns gives columns 1 and 3.
    int64_t sx = nw >= w ? x * w / nw : ceil_div((x + 1) * w, nw) - 1;
    // Rows follow the same two rules, except that when the height shrinks but the width does not,
    // each cell takes its first row, ceil(y × h / nh): 4 → 2 rows with 8 columns gives rows 0 and
    // 2.
    int64_t sy = nh >= h  ? y * h / nh
                 : nw < w ? ceil_div((y + 1) * h, nh) - 1
                          : ceil_div(y * h, nh);
    return source->pixels[sy * w + sx];
}

TEST(Scale, follows_the_nearest_pixel_mapping)
{
    const struct {
        int32_t w, h, nw, nh;
    } sizes[] = {
        {1, 1, 257, 257}, {1, 3, 257, 1}, {8, 8, 750, 750},   {8, 3, 750, 2},  {257, 257, 1, 1},
        {257, 2, 1, 9},   {4, 4, 8, 8},   {4, 4, 2, 2},       {4, 4, 8, 2},    {4, 4, 2, 8},
        {4, 4, 4, 4},     {5, 7, 5, 7},   {7, 5, 3, 11},      {13, 17, 29, 6}, {100, 60, 37, 23},
        {3, 9, 10, 4},    {9, 3, 4, 10},  {16, 16, 128, 128}, {64, 64, 2, 2},
    };
    for (const auto& s : sizes) {
        ImagePtr source = numbered_image(s.w, s.h);
        ImagePtr result(image_scale(source.get(), s.nw, s.nh));
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->width, s.nw);
        ASSERT_EQ(result->height, s.nh);
        // Mismatches are counted so each size reports once, not once per pixel.
        int mismatches = 0;
        for (int32_t y = 0; y < s.nh; ++y)
            for (int32_t x = 0; x < s.nw; ++x)
                mismatches +=
                    result->pixels[y * s.nw + x] != expected_scaled(source.get(), s.nw, s.nh, x, y);
        EXPECT_EQ(mismatches, 0) << s.w << "x" << s.h << " -> " << s.nw << "x" << s.nh;
    }
}

TEST(Scale, examples_from_a_four_by_four_picture)
{
    // Pixel (x, y) of the source is 10 * y + x + 1.
    ImagePtr source = make_image(4, 4);
    for (int32_t i = 0; i < 16; ++i) source->pixels[i] = uint32_t(10 * (i / 4) + i % 4 + 1);
    auto p = [](int32_t x, int32_t y) { return uint32_t(10 * y + x + 1); };

    ImagePtr doubled(image_scale(source.get(), 8, 8));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(doubled->pixels[y * 8 + x], p(x / 2, y / 2));
    ImagePtr halved(image_scale(source.get(), 2, 2));
    // Both axes shrink, so each cell takes its last column and row: (1, 1), (3, 1), (1, 3), (3,
    // 3).
    EXPECT_EQ(pixels_of(halved.get()), (std::vector<uint32_t>{p(1, 1), p(3, 1), p(1, 3), p(3, 3)}));
    ImagePtr wide(image_scale(source.get(), 8, 2));
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(wide->pixels[x], p(x / 2, 0));
        // Only the height shrinks here, so rows 0 and 2 are taken, the first of each cell.
        EXPECT_EQ(wide->pixels[8 + x], p(x / 2, 2));
    }
    ImagePtr tall(image_scale(source.get(), 2, 8));
    for (int32_t y = 0; y < 8; ++y) {
        EXPECT_EQ(tall->pixels[y * 2], p(1, y / 2));
        EXPECT_EQ(tall->pixels[y * 2 + 1], p(3, y / 2));
    }
}

TEST(Scale, own_size_gives_an_exact_copy)
{
    ImagePtr source = numbered_image(33, 7);
    ImagePtr copy(image_scale(source.get(), 33, 7));
    // A match is expected to read 1.
    EXPECT_EQ(image_equal(copy.get(), source.get()), 1);
}

TEST(Scale, zero_sizes_give_empty_or_black_images)
{
    const struct {
        ImagePtr source;
        int32_t nw, nh;
    } cases[] = {
        {numbered_image(4, 4), 0, 5}, {numbered_image(4, 4), 5, 0}, {numbered_image(4, 4), 0, 0},
        {make_image(0, 3), 6, 2},     {make_image(3, 0), 2, 6},     {make_image(0, 0), 4, 4},
    };
    for (const auto& c : cases) {
        ImagePtr result;
        // Zero sizes are not errors: nothing is printed, and the result has the requested size
        // with every pixel 0, or no pixels at all.
        EXPECT_EQ(printed_by([&] { result.reset(image_scale(c.source.get(), c.nw, c.nh)); }), "");
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->width, c.nw);
        EXPECT_EQ(result->height, c.nh);
        EXPECT_EQ(pixels_of(result.get()), std::vector<uint32_t>(size_t(c.nw * c.nh), 0));
    }
}

TEST(Scale, null_source_or_negative_size_is_reported)
{
    ImagePtr source = numbered_image(4, 4);
    const std::function<void()> calls[] = {
        [] { EXPECT_EQ(image_scale(nullptr, 2, 2), nullptr); },
        [&] { EXPECT_EQ(image_scale(source.get(), -1, 2), nullptr); },
        [&] { EXPECT_EQ(image_scale(source.get(), 2, -1), nullptr); },
    };
    // A null source or a negative size returns nullptr and prints "IMG error\n".
    for (const auto& call : calls) EXPECT_EQ(printed_by(call), "IMG error\n");
}

}  // namespace
