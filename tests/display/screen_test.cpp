/*
 * Drives the screen singleton through SDL's video surface. A fixture opens it, 256 by 256 by
 * default. Tests resize it with screen_set_mode, present patterned images through the copy,
 * exchange and conversion paths, and read the window's pixels back. Reading back goes through the
 * window's own format, and the patterns use only colours every window format holds exactly, so the
 * same expectations hold on palette and true-colour windows. Byte-exact checks run only when the
 * window's layout matches an Image's. Other tests check that bad arguments and foreign records
 * change nothing, that destroy and create reopen the window, and that every call stays harmless
 * without a video driver.
 */
#include "display/screen.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/display_internal.hpp"
#include "image/image.hpp"

namespace {

// image_destroy takes the address of a pointer, so the deleter passes the address of its local
// copy.
struct ImageDelete {
    void operator()(Image* image) const { image_destroy(&image); }
};
using ImagePtr = std::unique_ptr<Image, ImageDelete>;

// Colours every window can hold exactly: a 3-3-2 palette has them, and so
// has a 32-bit surface. The test patterns are built from these alone so the
// same expectations hold for a palette window and a true-colour one.
constexpr uint32_t COLOURS[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000,
                                0xFFFF00, 0x00FFFF, 0xFF00FF, 0x249255, 0xB66DAA};
// Ten colours, so pattern indexes 0 to 9.
constexpr size_t COLOUR_COUNT = sizeof(COLOURS) / sizeof(COLOURS[0]);

uint32_t pattern(int32_t x, int32_t y)
{
    // Picks a palette entry from the position so that neighbouring pixels differ. (1, 0) gives 7,
    // magenta; (0, 1) gives 3, white; (1, 1) gives 10 % 10 = 0, red. The coordinates are never
    // negative, so the modulo never goes below zero.
    return COLOURS[(x * 7 + y * 3) % COLOUR_COUNT];
}

ImagePtr make_image(int32_t width, int32_t height)
{
    ImagePtr image(image_new());
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(image, nullptr);
    image_resize(image.get(), width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Pixels are stored row after row, width apart, as the present functions read them.
            image->pixels[y * width + x] = pattern(x, y);
        }
    }
    return image;
}

SDL_Surface* window()
{
    return SDL_GetVideoSurface();
}

// The colour the window shows at (x, y), as 0x00RRGGBB, whatever its format.
uint32_t window_rgb(int x, int y)
{
    SDL_Surface* surface = window();
    SDL_LockSurface(surface);
    // Rows are stepped by pitch rather than width times bytes, since a surface row may be padded.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    const int bytes = surface->format->BytesPerPixel;
    const Uint8* at = row + x * bytes;
    Uint32 value = 0;
    // Reads one pixel at its real size of 1, 2, 3 or 4 bytes, with the 3-byte case assembled low
    // byte first. SDL_GetRGB then splits it using the surface's own format.
    switch (bytes) {
        case 1:
            value = at[0];
            break;
        case 2:
            value = *reinterpret_cast<const Uint16*>(at);
            break;
        case 3:
            value = at[0] | (at[1] << 8) | (at[2] << 16);
            break;
        default:
            value = *reinterpret_cast<const Uint32*>(at);
            break;
    }
    SDL_UnlockSurface(surface);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// The colour the window shows for a wanted colour.
uint32_t shown_as(uint32_t colour)
{
    SDL_PixelFormat* format = window()->format;
    Uint8 r = 0, g = 0, b = 0;
    // Maps the colour into the window's format and back, so the expectation carries the same
    // rounding that a palette or 16-bit window applies to what it shows. On an 8-8-8 window the
    // colour comes back unchanged.
    SDL_GetRGB(SDL_MapRGB(format, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF),
               format, &r, &g, &b);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// Fills the window with a colour outside the test patterns.
constexpr uint32_t BACKGROUND = 0x242455;
void fill_window()
{
    SDL_Surface* surface = window();
    // The components are written out and must stay equal to BACKGROUND, which the smaller-image
    // test compares against.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x24, 0x24, 0x55));
}

// The window's pixel memory, row by row.
std::vector<Uint8> window_bytes()
{
    SDL_Surface* surface = window();
    SDL_LockSurface(surface);
    const auto* pixels = static_cast<const Uint8*>(surface->pixels);
    // Copies pitch times h bytes, padding included, so two snapshots compare byte for byte.
    std::vector<Uint8> bytes(pixels, pixels + static_cast<size_t>(surface->pitch) * surface->h);
    SDL_UnlockSurface(surface);
    return bytes;
}

// Counts the pixels inside width × height that do not show the pattern.
int pattern_mismatches(int32_t width, int32_t height)
{
    int wrong = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Compares through shown_as so that a palette window's rounding does not count as a
            // mismatch. Zero means the whole rectangle shows the pattern.
            wrong += window_rgb(x, y) != shown_as(pattern(x, y)) ? 1 : 0;
        }
    }
    return wrong;
}

// True when the window surface holds pixels just like an Image.
bool window_has_image_layout()
{
    // Only a 32-bit 0x00RRGGBB surface without row padding qualifies. Then the window's bytes can
    // be compared directly with an image's pixel array.
    const SDL_Surface* surface = window();
    return surface->format->BitsPerPixel == 32 && surface->format->Rmask == 0xFF0000 &&
           surface->format->Gmask == 0xFF00 && surface->format->Bmask == 0xFF &&
           surface->pitch == surface->w * 4;
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = screen_create();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen_is_open(screen));
    }
    void TearDown() override
    {
        // A test that destroyed the screen and failed to reopen it leaves the pointer null.
        if (screen != nullptr) {
            screen_destroy(&screen);
        }
    }
    Screen* screen = nullptr;
};

TEST_F(ScreenTest, create_twice_returns_the_same_record)
{
    EXPECT_EQ(screen_create(), screen);
}

TEST_F(ScreenTest, create_opens_a_256_square_window)
{
    EXPECT_EQ(screen->width, 256);
    EXPECT_EQ(screen->height, 256);
    EXPECT_EQ(window()->w, 256);
    EXPECT_EQ(window()->h, 256);
    EXPECT_EQ(screen->depth, window()->format->BitsPerPixel);
}

TEST_F(ScreenTest, set_mode_stores_size_depth_and_caption)
{
    screen_set_mode(screen, 320, 240);
    EXPECT_EQ(screen->width, 320);
    EXPECT_EQ(screen->height, 240);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->w, 320);
    EXPECT_EQ(window()->h, 240);
    EXPECT_EQ(screen->depth, window()->format->BitsPerPixel);
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(title, "QIRODEMO");
    EXPECT_STREQ(icon, "QIRODEMO");
}

TEST_F(ScreenTest, set_mode_rejects_bad_arguments_and_changes_nothing)
{
    screen_set_mode(screen, 320, 240);
    // A record with plausible fields that was not made by screen_create, so every call must reject
    // it.
    Screen other{320, 240, 32};
    struct Case {
        const char* name;
        Screen* target;
        int32_t width;
        int32_t height;
    } const cases[] = {
        {"negative width", screen, -1, 240},
        {"negative height", screen, 320, -1},
        {"width over the limit", screen, SCREEN_MAX_SIDE + 1, 240},
        {"height over the limit", screen, 320, SCREEN_MAX_SIDE + 1},
        {"null screen", nullptr, 100, 100},
        {"not the screen", &other, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Snapshots the record by value and keeps the surface pointer. A rejected call that
        // recreated the window at the same size would still be caught.
        const Screen before = *screen;
        SDL_Surface* surface = window();
        screen_set_mode(c.target, c.width, c.height);
        EXPECT_EQ(screen->width, before.width);
        EXPECT_EQ(screen->height, before.height);
        EXPECT_EQ(screen->depth, before.depth);
        EXPECT_EQ(window(), surface);
        EXPECT_EQ(window()->w, 320);
        EXPECT_EQ(window()->h, 240);
        EXPECT_TRUE(screen_is_open(screen));
    }
    // The foreign record is not resized either.
    EXPECT_EQ(other.width, 320);
}

TEST_F(ScreenTest, present_shows_every_pixel_of_the_image)
{
    screen_set_mode(screen, 320, 240);
    ImagePtr image = make_image(320, 240);
    fill_window();
    screen_present(screen, image.get());
    EXPECT_EQ(pattern_mismatches(320, 240), 0);
    // The byte comparison also covers each pixel's top byte, which the colour check ignores.
    if (window_has_image_layout()) {
        // The window holds the image's own values, top bytes included.
        EXPECT_EQ(std::memcmp(window_bytes().data(), image->pixels, 320 * 240 * 4), 0);
    }
}

TEST_F(ScreenTest, present_of_any_colour_is_exact_on_a_true_colour_window)
{
    screen_set_mode(screen, 16, 16);
    if (!window_has_image_layout()) {
        GTEST_SKIP() << "window is " << int(window()->format->BitsPerPixel) << "-bit";
    }
    ImagePtr image = make_image(16, 16);
    for (int32_t i = 0; i < 256; ++i) {
        // Spreads 256 values over all three components and sometimes into the top byte. For
        // example, i = 255 gives 0x010201FB, so the check below masks with 0xFFFFFF.
        image->pixels[i] = static_cast<uint32_t>(i) * 0x010305u;
    }
    screen_present(screen, image.get());
    for (int32_t i = 0; i < 256; ++i) {
        // Index i is pixel (i % 16, i / 16) of the 16-wide window.
        EXPECT_EQ(window_rgb(i % 16, i / 16), image->pixels[i] & 0xFFFFFF) << i;
    }
}

// A window that stores its pixels as the bytes R, G, B, A (a browser
// canvas's order), handed to the screen since SDL's headless driver offers
// none: the copy and the exchange present both write every pixel in that
// order, opaque whatever the image's unused top byte holds, and leave the
// image as it was. The conversion goes sixteen pixels at a time, then one by
// one: a window of 8 pixels takes only the second path, one of 13 x 3 (two
// blocks and a tail of 7) both.
TEST_F(ScreenTest, presents_to_an_rgba_window_write_red_green_blue_alpha)
{
    // Eight pixels written out by hand: the bytes each must become.
    const uint32_t eight[] = {0xFF0000, 0x00FF00, 0x0000FF,   0x123456,
                              0xFFFFFF, 0x000000, 0x80ABCDEF, 0xFF010203};
    // Four bytes per pixel, R, G, B, then 0xFF. Pixel 6, 0x80ABCDEF, becomes AB CD EF FF: its top
    // byte is dropped for an opaque alpha.
    const Uint8 eight_bytes[] = {0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF,
                                 0xFF, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                                 0x00, 0xFF, 0xAB, 0xCD, 0xEF, 0xFF, 0x01, 0x02, 0x03, 0xFF};
    struct Size {
        int32_t width, height;
    };
    struct Present {
        const char* name;
        std::function<void(Screen*, Image*)> present;
    } const presents[] = {
        {"copy", [](Screen* s, Image* i) { screen_present(s, i); }},
        {"swap", [](Screen* s, Image* i) { screen_present_swap(s, i); }},
    };
    // 4 by 2 holds the eight hand-written pixels. 13 by 3 is 39 pixels, which is 2 times 16 plus
    // 7.
    for (const Size size : {Size{4, 2}, Size{13, 3}}) {
        const size_t count = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
        screen_set_mode(screen, size.width, size.height);
        ImagePtr image = make_image(size.width, size.height);
        std::vector<Uint8> expected;
        if (count == 8) {
            std::memcpy(image->pixels, eight, sizeof eight);
            expected.assign(eight_bytes, eight_bytes + sizeof eight_bytes);
        } else {
            // Every pixel different in each byte, the top byte too.
            for (size_t i = 0; i < count; ++i) {
                const auto n = static_cast<uint32_t>(i);
                // The multipliers differ per byte, so every byte changes from one pixel to the
                // next. Pixel 1, for example, is top 0x29, red 0x08, green 0x0F and blue 0x20.
                const Uint8 red = Uint8(n * 7 + 1), green = Uint8(n * 13 + 2),
                            blue = Uint8(n * 29 + 3), top = Uint8(n * 37 + 4);
                image->pixels[i] =
                    uint32_t(top) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
                expected.insert(expected.end(), {red, green, blue, 0xFF});
            }
        }
        // A copy of the pixels, kept to show that neither present writes into the image.
        const std::vector<uint32_t> before(image->pixels, image->pixels + count);
        for (const Present& p : presents) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(count) + " pixels");
            // Bytes R, G, B, A on this little-endian machine; the screen owns it.
            SDL_Surface* rgba =
                SDL_CreateRGBSurface(SDL_SWSURFACE, size.width, size.height, 32, 0x000000FF,
                                     0x0000FF00, 0x00FF0000, 0xFF000000);
            ASSERT_NE(rgba, nullptr);
            // The byte loop below assumes packed rows, so a padded surface fails here instead of
            // being misread.
            ASSERT_EQ(rgba->pitch, size.width * 4);
            // Prefilled with 0x55 so that any byte the present skips stands out.
            std::memset(rgba->pixels, 0x55, count * 4);
            // The screen takes ownership of the surface, so the test never frees it; a fresh one
            // is made for each present.
            screen_use_surface(rgba);
            p.present(screen, image.get());
            const auto* written = static_cast<const Uint8*>(rgba->pixels);
            for (size_t i = 0; i < count * 4; ++i) {
                // ASSERT stops at the first wrong byte instead of reporting every one after it.
                ASSERT_EQ(written[i], expected[i]) << "pixel " << i / 4 << ", byte " << i % 4;
            }
            EXPECT_TRUE(std::equal(before.begin(), before.end(), image->pixels));
        }
    }
}

// Every rejected present leaves the window memory as it was.
TEST_F(ScreenTest, rejected_presents_leave_the_window_unchanged)
{
    screen_set_mode(screen, 320, 240);
    ImagePtr wide = make_image(321, 240);
    ImagePtr tall = make_image(320, 241);
    ImagePtr fitting = make_image(320, 240);
    // The right size, but no pixel array.
    Image no_pixels{320, 240, nullptr};
    // Borrows fitting's pixels but claims a width over SCREEN_MAX_SIDE, so only the width can
    // cause the rejection.
    Image huge{SCREEN_MAX_SIDE + 1, 1, fitting->pixels};
    Screen other{320, 240, 32};
    using Present = std::function<void(Screen*, Image*)>;
    const Present copy = [](Screen* s, Image* i) { screen_present(s, i); };
    const Present swap = [](Screen* s, Image* i) { screen_present_swap(s, i); };
    const Present convert = [](Screen* s, Image* i) { screen_present_convert(s, i); };
    // Convert has no too-wide or too-tall case because it shows the top-left of a larger image, as
    // a test below checks.
    struct Case {
        const char* name;
        Present present;
        Screen* target;
        Image* image;
    } const cases[] = {
        {"copy: image too wide", copy, screen, wide.get()},
        {"copy: image too tall", copy, screen, tall.get()},
        {"copy: null image", copy, screen, nullptr},
        {"copy: image without pixels", copy, screen, &no_pixels},
        {"copy: null screen", copy, nullptr, fitting.get()},
        {"copy: not the screen", copy, &other, fitting.get()},
        {"swap: image too wide", swap, screen, wide.get()},
        {"swap: image too tall", swap, screen, tall.get()},
        {"swap: null image", swap, screen, nullptr},
        {"swap: image without pixels", swap, screen, &no_pixels},
        {"swap: not the screen", swap, &other, fitting.get()},
        {"convert: null image", convert, screen, nullptr},
        {"convert: image without pixels", convert, screen, &no_pixels},
        {"convert: image too wide for SDL", convert, screen, &huge},
        {"convert: null screen", convert, nullptr, fitting.get()},
        {"convert: not the screen", convert, &other, fitting.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is refilled before each case so the snapshot is a known state and not an
        // earlier case's output.
        fill_window();
        const std::vector<Uint8> before = window_bytes();
        c.present(c.target, c.image);
        EXPECT_TRUE(window_bytes() == before);
    }
}

TEST_F(ScreenTest, swap_present_gives_back_the_window_memory_and_the_image)
{
    screen_set_mode(screen, 320, 240);
    ImagePtr image = make_image(320, 240);
    ImagePtr original = make_image(320, 240);
    fill_window();
    SDL_Surface* surface = window();
    // The present must give the window back its own memory and leave the image's pixels as they
    // were made.
    void* own_pixels = surface->pixels;
    const std::vector<Uint8> before = window_bytes();
    screen_present_swap(screen, image.get());
    EXPECT_EQ(surface->pixels, own_pixels);
    // Compared with an identically built image rather than a saved copy.
    EXPECT_EQ(image_equal(image.get(), original.get()), 1);
    // With the image's layout, the window's own memory keeps the fill, because the frame is shown
    // without a copy. Otherwise the pattern must have been written into it.
    if (window_has_image_layout()) {
        EXPECT_TRUE(window_bytes() == before);  // shown without a copy
    } else {
        EXPECT_EQ(pattern_mismatches(320, 240), 0);  // shown through conversion
    }
}

TEST_F(ScreenTest, convert_present_shows_the_top_left_of_a_larger_image)
{
    screen_set_mode(screen, 320, 240);
    // 400 by 300 on a 320 by 240 window: only the part that fits is checked, at the same
    // coordinates.
    ImagePtr image = make_image(400, 300);
    fill_window();
    screen_present_convert(screen, image.get());
    EXPECT_EQ(pattern_mismatches(320, 240), 0);
}

TEST_F(ScreenTest, convert_present_of_a_smaller_image_leaves_the_rest_alone)
{
    screen_set_mode(screen, 320, 240);
    ImagePtr image = make_image(100, 50);
    fill_window();
    screen_present_convert(screen, image.get());
    EXPECT_EQ(pattern_mismatches(100, 50), 0);
    int outside_changed = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Every pixel outside the 100 by 50 corner must still show the fill colour.
            if (x >= 100 || y >= 50) {
                outside_changed += window_rgb(x, y) != shown_as(BACKGROUND) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(outside_changed, 0);
}

TEST_F(ScreenTest, convert_present_of_an_empty_image_changes_nothing)
{
    screen_set_mode(screen, 32, 32);
    // Zero width with a non-zero height gives nothing to draw, and no byte may change.
    ImagePtr image = make_image(0, 5);
    fill_window();
    const std::vector<Uint8> before = window_bytes();
    screen_present_convert(screen, image.get());
    EXPECT_TRUE(window_bytes() == before);
}

// Many presents through each path; a leak or a stray write shows up under
// the sanitizers.
TEST_F(ScreenTest, repeated_presents_through_every_path_keep_working)
{
    screen_set_mode(screen, 320, 240);
    ImagePtr image = make_image(320, 240);
    // 200 rounds of all three presents on the same image.
    for (int i = 0; i < 200; ++i) {
        screen_present(screen, image.get());
        screen_present_swap(screen, image.get());
        screen_present_convert(screen, image.get());
    }
    EXPECT_EQ(pattern_mismatches(320, 240), 0);
}

TEST_F(ScreenTest, set_mode_after_presents_changes_the_window_size)
{
    screen_set_mode(screen, 320, 240);
    ImagePtr image = make_image(320, 240);
    screen_present(screen, image.get());
    screen_set_mode(screen, 64, 48);
    ImagePtr small = make_image(64, 48);
    // Filled after the mode change, so a passing check comes from the small present alone.
    fill_window();
    screen_present(screen, small.get());
    EXPECT_EQ(window()->w, 64);
    EXPECT_EQ(pattern_mismatches(64, 48), 0);
}

TEST_F(ScreenTest, destroy_nulls_the_pointer_and_create_opens_again)
{
    screen_set_mode(screen, 320, 240);
    screen_destroy(&screen);
    EXPECT_EQ(screen, nullptr);
    screen = screen_create();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen_is_open(screen));
    // Reopening restores the 256 default, not the last mode set.
    EXPECT_EQ(screen->width, 256);
    EXPECT_EQ(screen->height, 256);
    ImagePtr image = make_image(256, 256);
    screen_present(screen, image.get());
    EXPECT_EQ(pattern_mismatches(256, 256), 0);
}

TEST_F(ScreenTest, destroy_rejects_what_is_not_the_screen)
{
    screen_destroy(nullptr);
    Screen* none = nullptr;
    screen_destroy(&none);
    // Arbitrary fields on a record that create never made.
    Screen other{1, 2, 3};
    Screen* other_pointer = &other;
    screen_destroy(&other_pointer);
    EXPECT_EQ(other_pointer, &other);
    EXPECT_TRUE(screen_is_open(screen));
    EXPECT_EQ(screen_create(), screen);
}

TEST_F(ScreenTest, generic_operations_know_only_the_instance)
{
    // Copies every field of the real screen, so the generic functions must recognise the instance
    // by address, not by content.
    Screen other = *screen;
    char* text = screen_to_text(screen);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    std::free(text);
    EXPECT_EQ(screen_to_text(&other), nullptr);
    EXPECT_EQ(screen_to_text(nullptr), nullptr);
    EXPECT_EQ(screen_from_text(""), nullptr);
    EXPECT_EQ(screen_from_text(nullptr), nullptr);
    EXPECT_EQ(screen_equal(screen, screen), 1);
    EXPECT_EQ(screen_equal(screen, &other), 0);
    EXPECT_EQ(screen_equal(&other, &other), 0);
    EXPECT_EQ(screen_equal(nullptr, screen), 0);
    // Copy returns the singleton itself, not a new record.
    EXPECT_EQ(screen_copy(screen), screen);
    EXPECT_EQ(screen_copy(&other), nullptr);
    EXPECT_EQ(screen_copy(nullptr), nullptr);
    EXPECT_FALSE(screen_is_open(&other));
    EXPECT_FALSE(screen_is_open(nullptr));
}

// Sets an environment variable for the lifetime of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name_(name)
    {
        // The old value is saved into a string before setenv runs, because setenv may overwrite
        // the memory that getenv pointed to.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~EnvGuard()
    {
        // Restores the environment exactly as before, including whether the variable existed at
        // all.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // Not copyable, so the environment is restored only once.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; here it is a string literal.
    const char* name_;
    std::optional<std::string> old_;
};

// With no usable video driver the window cannot be opened: the screen says
// so, and every present does nothing.
TEST(ScreenWithoutWindow, presents_do_nothing_and_the_screen_reports_it)
{
    // Video is shut down so that the next screen_create must start it again and so read
    // SDL_VIDEODRIVER.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Screen* screen = nullptr;
    {
        EnvGuard driver("SDL_VIDEODRIVER", "no-such-driver");
        screen = screen_create();
        // A record is still returned, with zero size, while the window stays closed.
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(screen_is_open(screen));
        EXPECT_EQ(screen->width, 0);
        EXPECT_EQ(screen->height, 0);
        // Presents of an empty image and of a sized one must both do nothing while no window
        // exists.
        ImagePtr image = make_image(0, 0);
        screen_present(screen, image.get());
        screen_present_swap(screen, image.get());
        screen_present_convert(screen, image.get());
        ImagePtr sized = make_image(320, 240);
        screen_present_convert(screen, sized.get());
        // A mode change also fails while the driver is unusable, so the width stays 0.
        screen_set_mode(screen, 320, 240);
        EXPECT_FALSE(screen_is_open(screen));
        EXPECT_EQ(screen->width, 0);
    }
    // With a driver again, the next mode change opens the window.
    screen_set_mode(screen, 320, 240);
    EXPECT_TRUE(screen_is_open(screen));
    EXPECT_EQ(screen->width, 320);
    screen_destroy(&screen);
    EXPECT_EQ(screen, nullptr);
}

}  // namespace
