#include "display/screen.hpp"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "display/display_internal.hpp"
#include "display/frame_clock.hpp"

namespace {

// A window (not full screen, not resizable), any pixel depth accepted, no
// double buffering requested.
constexpr Uint32 VIDEO_FLAGS = SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_ANYFORMAT;
// The classic SDL 1.2 numbering; Emscripten's SDL headers number these flags
// otherwise (its canvas window ignores them).
static_assert(VIDEO_FLAGS == 0x10000005 || SDL_ANYFORMAT != 0x10000000);
constexpr const char* CAPTION = "QIRODEMO";
constexpr int32_t INITIAL_SIDE = 256;

// The Image's layout as SDL describes it; the top byte is declared as alpha
// and switched off before any blit reads it.
constexpr Uint32 IMAGE_RMASK = 0x00FF0000;
constexpr Uint32 IMAGE_GMASK = 0x0000FF00;
constexpr Uint32 IMAGE_BMASK = 0x000000FF;
constexpr Uint32 IMAGE_AMASK = 0xFF000000;

Screen* instance = nullptr;
// The surface the presents draw into: display_set_video_mode's (SDL's own
// window surface, or a picture of the display's own that it enlarges into
// the window; either way the display's, never freed here), or a test's from
// screen_use_surface, which the screen owns.
SDL_Surface* window_surface = nullptr;
bool owns_surface = false;
Uint32 video_flags = 0;
bool double_buffered = false;
// Decided at each mode change: the window surface has the Image's layout
// and size, so the presents may copy or exchange pixel memory directly.
bool direct_layout = false;
// Decided at each mode change: the window surface has the Image's size but
// stores its pixels as the bytes R, G, B, A (the browser canvas's order), so
// the presents convert while they copy.
bool rgba_layout = false;
// Decided at each mode change: the window uses a palette.
bool palettized = false;
// The pace of the presents, set by screen_set_frame_rate; all zero is unpaced.
FrameClock frame_clock{};

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Every rejected call of this module ends here; it is deliberately silent.
void screen_error()
{
}

bool is_instance(const Screen* screen)
{
    return screen != nullptr && screen == instance;
}

// Gives up the window surface, freeing it when it is the screen's own.
void forget_surface()
{
    if (owns_surface) {
        SDL_FreeSurface(window_surface);
    }
    owns_surface = false;
    window_surface = nullptr;
    double_buffered = false;
    direct_layout = false;
    rgba_layout = false;
    palettized = false;
}

// A 32-bit surface of exactly width x height with rows width x 4 bytes
// apart and the given colour masks.
bool has_layout(const SDL_Surface* surface, int32_t width, int32_t height, Uint32 rmask,
                Uint32 gmask, Uint32 bmask)
{
    const SDL_PixelFormat* format = surface->format;
    return format != nullptr && format->BitsPerPixel == 32 && format->BytesPerPixel == 4 &&
           format->Rmask == rmask && format->Gmask == gmask && format->Bmask == bmask &&
           surface->w == width && surface->h == height &&
           static_cast<int64_t>(surface->pitch) == static_cast<int64_t>(width) * 4;
}

bool has_image_layout(const SDL_Surface* surface, int32_t width, int32_t height)
{
    return has_layout(surface, width, height, IMAGE_RMASK, IMAGE_GMASK, IMAGE_BMASK);
}

// Bytes R, G, B, A in memory: on a little-endian machine the masks 0xFF,
// 0xFF00, 0xFF0000.
bool has_rgba_layout(const SDL_Surface* surface, int32_t width, int32_t height)
{
    return has_layout(surface, width, height, 0x000000FF, 0x0000FF00, 0x00FF0000);
}

// Decides how the presents reach a new window surface of width x height.
void examine_layout(const SDL_Surface* surface, int32_t width, int32_t height)
{
    double_buffered = (surface->flags & SDL_DOUBLEBUF) != 0;
    direct_layout = has_image_layout(surface, width, height);
    rgba_layout = !direct_layout && has_rgba_layout(surface, width, height);
    palettized = surface->format->BytesPerPixel == 1;
}

// Sixteen bytes, four pixels, in one of the compilers' generic vectors.
typedef uint8_t PixelBytes16 __attribute__((vector_size(16)));

// Copies count pixels 0x00RRGGBB into the byte order R, G, B, A, opaque:
// sixteen at a time, each four by one byte shuffle (a single instruction with
// SIMD, where the shifts and masks of the one-by-one form take nine), then
// the rest.
void copy_to_rgba(uint32_t* destination, const uint32_t* source, size_t count)
{
    static_assert(std::endian::native == std::endian::little, "pixel bytes are B, G, R, top");
    const PixelBytes16 opaque = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        PixelBytes16 bytes[4];
        std::memcpy(bytes, source + i, sizeof bytes);
        for (PixelBytes16& b : bytes)
            b = __builtin_shufflevector(b, b, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12,
                                        15) |
                opaque;
        std::memcpy(destination + i, bytes, sizeof bytes);
    }
    for (; i < count; ++i) {
        const uint32_t p = source[i];
        destination[i] =
            0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
}

// The checks shared by the copy and the exchange present.
bool present_allowed(const Screen* screen, const Image* image)
{
    return is_instance(screen) && window_surface != nullptr && image != nullptr &&
           image->pixels != nullptr && image->width == screen->width &&
           image->height == screen->height;
}

// The clock's plan for the frame that is ready now: shown, or dropped as late
// for the display (then nothing is written to the window).
FrameClockPlan plan_frame()
{
    return frame_clock_plan(&frame_clock, display_now());
}

// Makes the whole window visible once the frame may go ahead.
void show_window(int64_t wake)
{
    display_wait_until(wake);
    display_show(window_surface, double_buffered);
    frame_clock_presented(&frame_clock, display_frame_time(), display_now());
}

// A 16-bit 5-6-5 copy of a 32-bit surface. Palette windows are fed from this
// form: SDL 1.2.15's direct 0x00RRGGBB-to-palette blitter repeats the first
// source pixel over the whole surface, while the general one maps every
// pixel. 5-6-5 keeps the 3-3-2 bits the palette mapping looks at.
SDL_Surface* to_rgb565(SDL_Surface* source)
{
    SurfacePtr middle(
        SDL_CreateRGBSurface(SDL_SWSURFACE, source->w, source->h, 16, 0xF800, 0x07E0, 0x001F, 0));
    if (!middle) {
        return nullptr;
    }
    SDL_SetAlpha(source, 0, SDL_ALPHA_OPAQUE);
    if (SDL_UpperBlit(source, nullptr, middle.get(), nullptr) != 0) {
        return nullptr;
    }
    return middle.release();
}

// Blits the top-left part common to the image and the window in the
// window's format, then shows the window at `wake`. The checks and the
// plan are the caller's.
void convert_and_show(const Screen* screen, const Image* image, int64_t wake)
{
    const int32_t width = std::min({image->width, screen->width, window_surface->w});
    const int32_t height = std::min({image->height, screen->height, window_surface->h});
    if (width <= 0 || height <= 0) {
        return;
    }
    // SDL reads the image in place, with the image's own row length, and
    // never writes to it.
    SurfacePtr source(SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(image->pixels), width, height,
                                               32, image->width * 4, IMAGE_RMASK, IMAGE_GMASK,
                                               IMAGE_BMASK, IMAGE_AMASK));
    if (!source) {
        screen_error();
        return;
    }
    // The window's own format (what SDL_DisplayFormat gives, which
    // Emscripten's SDL lacks).
    SurfacePtr converted(
        palettized ? to_rgb565(source.get())
                   : SDL_ConvertSurface(source.get(), window_surface->format, SDL_SWSURFACE));
    if (!converted) {
        screen_error();
        return;
    }
    SDL_UpperBlit(converted.get(), nullptr, window_surface, nullptr);
    show_window(wake);
}

// The common start of the copy and exchange presents: false when the present
// is already over (rejected, dropped as late for the display, or shown through
// the converting path because the window's layout differs from the image's);
// true with the window surface locked for a direct present, to be shown at
// *wake.
bool lock_for_direct_present(Screen* screen, const Image* image, int64_t* wake)
{
    display_present_begins();
    if (!present_allowed(screen, image)) {
        screen_error();
        return false;
    }
    const FrameClockPlan plan = plan_frame();
    if (!plan.show) return false;
    *wake = plan.wake;
    if (!direct_layout && !rgba_layout) {
        convert_and_show(screen, image, plan.wake);
        return false;
    }
    if (SDL_LockSurface(window_surface) != 0) {
        screen_error();
        return false;
    }
    return true;
}

}  // namespace

bool screen_exists()
{
    return instance != nullptr;
}

void screen_toggle_fullscreen()
{
    if (instance == nullptr || window_surface == nullptr || owns_surface) {
        return;
    }
    SDL_Surface* surface = display_toggle_fullscreen();
    if (surface != nullptr) {
        window_surface = surface;
        examine_layout(surface, instance->width, instance->height);
    }
}

void screen_use_surface(SDL_Surface* surface)
{
    if (instance == nullptr || surface == nullptr) {
        return;
    }
    forget_surface();
    window_surface = surface;
    owns_surface = true;
    examine_layout(surface, instance->width, instance->height);
}

void screen_set_frame_rate(int32_t frames_per_second)
{
    if (frames_per_second < 0 || frames_per_second > FRAME_CLOCK_MAX_RATE) {
        screen_error();
        return;
    }
    frame_clock = frame_clock_make(frames_per_second);
}

Screen* screen_create()
{
    if (instance != nullptr) {
        screen_error();
        return instance;
    }
    video_flags = VIDEO_FLAGS;
    auto* screen = static_cast<Screen*>(std::calloc(1, sizeof(Screen)));
    if (screen == nullptr) {
        screen_error();
        return nullptr;
    }
    instance = screen;
    screen_set_mode(screen, INITIAL_SIDE, INITIAL_SIDE);
    return screen;
}

void screen_set_mode(Screen* screen, int32_t width, int32_t height)
{
    if (!is_instance(screen) || width < 0 || height < 0 || width > SCREEN_MAX_SIDE ||
        height > SCREEN_MAX_SIDE) {
        screen_error();
        return;
    }
    forget_surface();
    SDL_Surface* surface = display_set_video_mode(width, height, video_flags);
    if (surface == nullptr) {
        screen_error();
        return;
    }
    window_surface = surface;
    SDL_WM_SetCaption(CAPTION, CAPTION);
    screen->depth = surface->format->BitsPerPixel;
    screen->width = width;
    screen->height = height;
    examine_layout(surface, width, height);
}

bool screen_is_open(const Screen* screen)
{
    return is_instance(screen) && window_surface != nullptr;
}

void screen_present(Screen* screen, const Image* image)
{
    int64_t wake = 0;
    if (!lock_for_direct_present(screen, image, &wake)) return;
    const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    if (window_surface->pixels != nullptr) {
        if (rgba_layout) {
            copy_to_rgba(static_cast<uint32_t*>(window_surface->pixels), image->pixels, count);
        } else {
            std::memcpy(window_surface->pixels, image->pixels, count * 4);
        }
    }
    SDL_UnlockSurface(window_surface);
    show_window(wake);
}

void screen_present_swap(Screen* screen, Image* image)
{
    int64_t wake = 0;
    if (!lock_for_direct_present(screen, image, &wake)) return;
    if (rgba_layout) {
        // The byte orders differ, so the pixels cannot be lent: convert.
        if (window_surface->pixels != nullptr) {
            copy_to_rgba(static_cast<uint32_t*>(window_surface->pixels), image->pixels,
                         static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
        }
        SDL_UnlockSurface(window_surface);
        show_window(wake);
        return;
    }
    void* own_pixels = window_surface->pixels;
    window_surface->pixels = image->pixels;
    show_window(wake);
    window_surface->pixels = own_pixels;
    SDL_UnlockSurface(window_surface);
}

void screen_present_convert(Screen* screen, const Image* image)
{
    display_present_begins();
    if (!is_instance(screen) || window_surface == nullptr || image == nullptr ||
        image->pixels == nullptr || image->width > SCREEN_MAX_SIDE) {
        screen_error();
        return;
    }
    const FrameClockPlan plan = plan_frame();
    if (plan.show) convert_and_show(screen, image, plan.wake);
}

void screen_destroy(Screen** owner)
{
    if (owner == nullptr || !is_instance(*owner)) {
        screen_error();
        return;
    }
    forget_surface();
    std::free(*owner);
    *owner = nullptr;
    instance = nullptr;
}

char* screen_to_text(const Screen* screen)
{
    if (!is_instance(screen)) {
        screen_error();
        return nullptr;
    }
    auto* text = static_cast<char*>(std::malloc(1));
    if (text == nullptr) {
        screen_error();
        return nullptr;
    }
    text[0] = '\0';
    return text;
}

Screen* screen_from_text(const char*)
{
    return nullptr;
}

int screen_equal(const Screen* a, const Screen* b)
{
    return is_instance(a) && is_instance(b) ? 1 : 0;
}

Screen* screen_copy(const Screen* screen)
{
    if (!is_instance(screen)) {
        screen_error();
        return nullptr;
    }
    return instance;
}
