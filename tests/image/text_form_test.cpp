// The "IMG{" text form: exact layout, reading back, and what the reader
// tolerates or refuses.
#include <cstdlib>
#include <cstring>
#include <random>

#include "image/text_form.hpp"
#include "test_util.hpp"

namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeDeleter>;

std::string text_of(const Image* image)
{
    Text text(image_to_text(image));
    return text ? std::string(text.get()) : std::string("<null>");
}

TEST(ImageText, one_pixel_example)
{
    ImagePtr image = make_image(1, 1, {0x0A0B0C});
    EXPECT_EQ(text_of(image.get()), "IMG{\nP3\n1 1\n255\n 10  11  12\n}\n");
}

TEST(ImageText, six_pixels_a_line)
{
    ImagePtr six = make_image(6, 1, {0xFFFFFF, 0, 0x010203, 0x646464, 0x0A0A0A, 0xFF00FF});
    EXPECT_EQ(text_of(six.get()),
              "IMG{\nP3\n6 1\n255\n"
              "255 255 255   0   0   0   1   2   3 100 100 100  10  10  10 255   0 255\n"
              "}\n");
    ImagePtr seven = make_image(7, 1, {1, 2, 3, 4, 5, 6, 0xFEDCBA});
    EXPECT_EQ(text_of(seven.get()),
              "IMG{\nP3\n7 1\n255\n"
              "  0   0   1   0   0   2   0   0   3   0   0   4   0   0   5   0   0   6\n"
              "254 220 186\n"
              "}\n");
}

TEST(ImageText, length_is_header_plus_twelve_a_pixel_plus_two)
{
    for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {12, 2}, {13, 1}, {100, 7}}) {
        ImagePtr image = numbered_image(w, h);
        std::string header = "IMG{\nP3\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        std::string text = text_of(image.get());
        EXPECT_EQ(text.size(), header.size() + 12 * size_t(w * h) + 2) << w << "x" << h;
        EXPECT_EQ(text.substr(text.size() - 3), "\n}\n");
    }
}

TEST(ImageText, empty_image_is_the_bare_tag_and_does_not_read_back)
{
    ImagePtr empty = make_image(0, 3);
    EXPECT_EQ(text_of(empty.get()), "IMG{}");
    EXPECT_EQ(printed_by([] { EXPECT_EQ(image_from_text("IMG{}"), nullptr); }), "IMG error\n");
}

TEST(ImageText, round_trip_gives_an_equal_image)
{
    std::mt19937 random(7);
    for (auto [w, h] : {std::pair{1, 1}, {6, 1}, {7, 1}, {3, 5}, {17, 9}, {64, 2}}) {
        ImagePtr image = make_image(w, h);
        for (int32_t i = 0; i < w * h; ++i) image->pixels[i] = random() & 0xFFFFFF;
        image->pixels[0] = 0;
        Text text(image_to_text(image.get()));
        ImagePtr back(image_from_text(text.get()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(image_equal(back.get(), image.get()), 1) << w << "x" << h;
    }
}

TEST(ImageText, reader_skips_what_stands_around_the_values)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"text_before_and_between_marks", "junk IMG more { and P3\n2 1\n255\n1 2 3 4 5 6\n}\n"},
        {"closing_brace_missing", "IMG{\nP3\n2 1\n255\n1 2 3 4 5 6"},
        {"extra_separators", "IMG{\nP3\n2 1\n255\n\n  1\t2,3\n\n 4 ; 5 6   \n}\n"},
    };
    for (const auto& c : cases) {
        ImagePtr image;
        EXPECT_EQ(printed_by([&] { image.reset(image_from_text(c.text)); }), "") << c.name;
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 1);
        EXPECT_EQ(pixels_of(image.get()), (std::vector<uint32_t>{0x010203, 0x040506})) << c.name;
    }
}

TEST(ImageText, values_are_not_clipped)
{
    ImagePtr image(image_from_text("IMG{\nP3\n1 1\n255\n256 0 1\n}\n"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels[0], 0x01000001u);
}

TEST(ImageText, header_separators_are_one_character_each)
{
    // The second space ends an empty height (0); the real height then stands
    // where the maxval is skipped.
    ImagePtr image(image_from_text("IMG{\nP3\n2  1\n255\n1 2 3 4 5 6\n}\n"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 0);
}

TEST(ImageText, bad_texts_are_reported)
{
    const char* cases[] = {
        "IMG\nP3\n1 1\n255\n1 2 3\n}\n",                    // no brace
        "{IMG P3\n1 1\n255\n1 2 3\n}\n",                    // brace before IMG
        "IMG{\nP3 1 1\n255\n1 2 3\n}\n",                    // P3 not ended by a line feed
        "IMG{\nP3\n2 2\n255\n1 2 3 4 5 6 7 8 9 10 11 }",    // ends before the last values
        "IMG{\nP3\n1 1\n255\n1 2",                          // ends before the blue value
        "IMG{\nP3\n1 1",                                    // ends in the header
        "IMG{\nP3\n99999999999 99999999999\n255\n1 2 3\n",  // size beyond any image
        "",
    };
    for (const char* text : cases)
        EXPECT_EQ(printed_by([&] { EXPECT_EQ(image_from_text(text), nullptr); }), "IMG error\n")
            << text;
    EXPECT_EQ(printed_by([] { EXPECT_EQ(image_from_text(nullptr), nullptr); }), "IMG error\n");
}

TEST(ImageText, reader_stays_inside_an_exact_buffer)
{
    // Every prefix, copied into a buffer of its own size, reads or fails
    // without touching anything beyond its NUL.
    ImagePtr image = numbered_image(3, 2);
    std::string full = text_of(image.get());
    for (size_t length = 0; length <= full.size(); ++length) {
        std::unique_ptr<char[]> copy(new char[length + 1]);
        std::memcpy(copy.get(), full.data(), length);
        copy[length] = '\0';
        ImagePtr back;
        std::string out = printed_by([&] { back.reset(image_from_text(copy.get())); });
        if (back)
            EXPECT_EQ(out, "");
        else
            EXPECT_EQ(out, "IMG error\n") << length;
    }
}

TEST(ImageText, to_text_reports_missing_image_or_pixels)
{
    Image bare{2, 2, nullptr};
    EXPECT_EQ(printed_by([] { EXPECT_EQ(image_to_text(nullptr), nullptr); }), "IMG error\n");
    EXPECT_EQ(printed_by([&] { EXPECT_EQ(image_to_text(&bare), nullptr); }), "IMG error\n");
}

TEST(FindEnd, offset_just_past_the_first_match)
{
    EXPECT_EQ(find_end("abcabc", "bc"), 3u);
    EXPECT_EQ(find_end("IMG{", "IMG"), 3u);
    EXPECT_EQ(find_end("xxP3\nP3\n", "P3\n"), 5u);
    EXPECT_EQ(find_end("abc", "abcd"), 0u);
    EXPECT_EQ(find_end("abc", "x"), 0u);
    EXPECT_EQ(find_end("abc", ""), 0u);
    EXPECT_EQ(find_end("", "a"), 0u);
    EXPECT_EQ(printed_by([] { EXPECT_EQ(find_end(nullptr, "a"), 0u); }), "IMG error\n");
    EXPECT_EQ(printed_by([] { EXPECT_EQ(find_end("a", nullptr), 0u); }), "IMG error\n");
}

}  // namespace
