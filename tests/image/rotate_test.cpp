// Rotation about the centre and line point lists.
#include <cstdlib>

#include "demo/tables.hpp"
#include "image/rotate.hpp"
#include "test_util.hpp"

namespace {

// Wraps the result so that it is freed when it goes out of scope.
ImagePtr rotate(const Image* source, int32_t angle)
{
    return ImagePtr(image_rotate(source, angle));
}

TEST(Rotate, result_is_just_below_root_two_larger)
{
    const struct {
        int32_t w, h, rw, rh;
    } sizes[] = {{100, 50, 141, 70}, {1, 1, 1, 1}, {2, 3, 2, 4}, {16, 16, 22, 22}, {0, 4, 0, 5}};
    for (const auto& s : sizes) {
        // The temporary from make_image lives until the end of this statement, long enough for the
        // rotation to read it.
        ImagePtr result = rotate(make_image(s.w, s.h).get(), 100);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->width, s.rw) << s.w << "x" << s.h;
        EXPECT_EQ(result->height, s.rh) << s.w << "x" << s.h;
    }
}

// The rotation formula written out directly, with the table read as the
// operation documents: s = T[N - a], c = T[N - (a + 256) mod N], T[N] = 0.
std::vector<uint32_t> reference_rotation(const Image* source, int32_t angle)
{
    // Index 0 would read T[N], one past the table's entries, so it is taken as 0 directly.
    auto table = [](int32_t k) {
        return k == 0 ? 0 : int64_t(sine_table[size_t(SINE_LENGTH - k)]);
    };
    // The second index adds 256 steps to the angle; only non-negative angles are passed here,
    // since % keeps the sign of a negative one.
    int64_t s = table(angle % SINE_LENGTH), c = table((angle + 256) % SINE_LENGTH);
    int64_t w = source->width, h = source->height;
    int64_t rw = (w * 92667) >> 16, rh = (h * 92667) >> 16;
    std::vector<uint32_t> out;
    for (int64_t y = 0; y < rh; ++y)
        for (int64_t x = 0; x < rw; ++x) {
            // Coordinates are taken relative to the output centre; the rotated point is then moved
            // to the source centre w / 2, h / 2.
            int64_t xr = x - rw / 2, yr = y - rh / 2;
            // Each product is shifted by 15 bits on its own, so the table values act as fractions
            // of 32768; each shift rounds a negative product towards minus infinity.
            int64_t u = ((xr * c) >> 15) - ((yr * s) >> 15) + w / 2;
            int64_t v = ((xr * s) >> 15) + ((yr * c) >> 15) + h / 2;
            // A point that lands outside the source gives 0.
            out.push_back(u >= 0 && u < w && v >= 0 && v < h ? source->pixels[v * w + u] : 0);
        }
    return out;
}

TEST(Rotate, every_pixel_follows_the_turn_formula)
{
    ImagePtr source = numbered_image(9, 6);
    // The angles include both ends of a quarter turn, a half turn and a whole turn, plus values in
    // between and beyond 1023.
    for (int32_t angle : {0, 1, 100, 255, 256, 300, 511, 512, 700, 768, 1023}) {
        ImagePtr result = rotate(source.get(), angle);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(pixels_of(result.get()), reference_rotation(source.get(), angle)) << angle;
    }
}

TEST(Rotate, centre_stays_in_the_centre)
{
    ImagePtr source = numbered_image(11, 7);
    for (int32_t angle = 0; angle < SINE_LENGTH; angle += 37) {
        ImagePtr result = rotate(source.get(), angle);
        // (5, 3) is 11 / 2, 7 / 2, the source centre; at the output centre xr and yr are both 0,
        // so u and v are exactly that centre at every angle.
        EXPECT_EQ(image_get_pixel(result.get(), result->width / 2, result->height / 2),
                  image_get_pixel(source.get(), 5, 3))
            << angle;
    }
}

TEST(Rotate, angle_zero_turns_through_half_a_turn)
{
    // A 3 × 3 picture becomes 4 × 4 with the source centre at (2, 2). The
    // centre row reads right to left; each product is shifted towards minus
    // infinity, so the column left of the centre also reads the centre.
    ImagePtr source = make_image(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // 3 × 92667 >> 16 = 4, so the result is 4 × 4, and its centre (2, 2) maps to source (1, 1),
    // which holds value 5.
    ImagePtr result = rotate(source.get(), 0);
    ASSERT_EQ(result->width, 4);
    ASSERT_EQ(result->height, 4);
    // Row 2 of a 4-wide picture covers indices 8 to 11.
    std::vector<uint32_t> centre_row(result->pixels + 8, result->pixels + 12);
    // xr runs -2, -1, 0, 1 across the row, and the rounding of each shift sends both -1 and 0 to
    // source column 1.
    EXPECT_EQ(centre_row, (std::vector<uint32_t>{6, 5, 5, 4}));
    std::vector<uint32_t> centre_column;
    for (int32_t y = 0; y < 4; ++y) centre_column.push_back(image_get_pixel(result.get(), 2, y));
    EXPECT_EQ(centre_column, (std::vector<uint32_t>{8, 5, 5, 2}));
}

TEST(Rotate, angles_are_taken_within_one_turn)
{
    ImagePtr source = numbered_image(8, 5);
    // Each angle must act as its partner within 0..1023: -256 acts as 768, -1 acts as 1023 and
    // 1300 acts as 276. INT32_MIN is a multiple of 1024, so its partner works out to 1024, which
    // the earlier pair shows acts as 0.
    for (auto [angle, same] : {std::pair{-256, 768},
                               {-1, 1023},
                               {-1024, 0},
                               {1024, 0},
                               {1300, 276},
                               {INT32_MIN, INT32_MIN % 1024 + 1024}}) {
        ImagePtr a = rotate(source.get(), angle), b = rotate(source.get(), same);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(image_equal(a.get(), b.get()), 1) << angle;
    }
}

TEST(Rotate, null_source_is_reported)
{
    Image bare{4, 4, nullptr};
    // A null image and an image with a null pixel array are both refused, each with null and the
    // error line.
    EXPECT_EQ(printed_by([] { EXPECT_EQ(image_rotate(nullptr, 0), nullptr); }), "IMG error\n");
    EXPECT_EQ(printed_by([&] { EXPECT_EQ(image_rotate(&bare, 0), nullptr); }), "IMG error\n");
}

std::vector<int32_t> line(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The list starts with the number of coordinates that follow, two for each point, and then
    // holds the x, y pairs from start to end; it is released with std::free.
    int32_t* list = image_line_points(x0, y0, x1, y1);
    std::vector<int32_t> v(list, list + list[0] + 1);
    std::free(list);
    return v;
}

TEST(LinePoints, examples)
{
    // Reversing a line does not just reverse its points. The forward list passes (1, 1) and (2,
    // 1), while the reverse passes (2, 0) and (1, 0).
    EXPECT_EQ(line(0, 0, 3, 1), (std::vector<int32_t>{8, 0, 0, 1, 1, 2, 1, 3, 1}));
    EXPECT_EQ(line(3, 1, 0, 0), (std::vector<int32_t>{8, 3, 1, 2, 0, 1, 0, 0, 0}));
    // A single point gives a count of 2.
    EXPECT_EQ(line(5, -7, 5, -7), (std::vector<int32_t>{2, 5, -7}));
    EXPECT_EQ(line(0, 0, 2, 2), (std::vector<int32_t>{6, 0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(line(0, 0, 1, 3), (std::vector<int32_t>{8, 0, 0, 1, 1, 1, 2, 1, 3}));
}

TEST(LinePoints, neighbouring_points_make_a_straight_line)
{
    EXPECT_EQ(line(0, 0, 1, 0), (std::vector<int32_t>{4, 0, 0, 1, 0}));
    EXPECT_EQ(line(0, 0, 0, -1), (std::vector<int32_t>{4, 0, 0, 0, -1}));
}

TEST(LinePoints, every_line_is_connected_and_reaches_its_end)
{
    for (int32_t x1 = -9; x1 <= 9; ++x1)
        for (int32_t y1 = -9; y1 <= 9; ++y1) {
            std::vector<int32_t> v = line(2, 3, x1, y1);
            // The point count is the larger of the two distances plus one, so the coordinate count
            // is 2n + 2.
            int32_t n = std::max(std::abs(x1 - 2), std::abs(y1 - 3));
            ASSERT_EQ(v[0], 2 * n + 2);
            EXPECT_EQ(v[1], 2);
            EXPECT_EQ(v[2], 3);
            EXPECT_EQ(v[v.size() - 2], x1) << x1 << "," << y1;
            EXPECT_EQ(v.back(), y1) << x1 << "," << y1;
            // Neighbouring points differ by at most 1 in each coordinate.
            for (size_t i = 3; i < v.size(); i += 2) {
                EXPECT_LE(std::abs(v[i] - v[i - 2]), 1);
                EXPECT_LE(std::abs(v[i + 1] - v[i - 1]), 1);
            }
        }
}

TEST(LinePoints, list_too_long_to_count_is_reported)
{
    // From INT32_MIN to INT32_MAX the larger distance is 2^32 - 1, so 2n + 2 = 2^33 coordinates.
    // That count cannot fit in the int32_t first entry, so the call returns null with the error
    // line.
    EXPECT_EQ(printed_by([] { EXPECT_EQ(image_line_points(INT32_MIN, 0, INT32_MAX, 0), nullptr); }),
              "IMG error\n");
}

}  // namespace
