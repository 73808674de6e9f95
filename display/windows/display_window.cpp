// Windows' window: the classic SDL 1.2 runtime shows a surface at its own
// size only, so the window is the picture enlarged by the largest whole
// factor, up to 3, whose window fits the desktop's work area. The presents
// draw into a picture-sized surface of the Image's layout, which each show
// enlarges into the window, every pixel a factor x factor square.
#include <windows.h>

#include <SDL.h>

#include <cstring>
#include <memory>

#include "display/display_internal.hpp"

namespace {

constexpr int32_t MAX_FACTOR = 3;
// The frame around the picture: SDL 1.2's window is captioned, with a close
// and a minimise button, and not resizable.
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// The Image's layout (0x00RRGGBB pixels, the top byte ignored).
constexpr Uint32 RMASK = 0x00FF0000;
constexpr Uint32 GMASK = 0x0000FF00;
constexpr Uint32 BMASK = 0x000000FF;

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

int32_t factor = 1;
// The enlarged picture in the Image's layout, when the window's own format
// differs: it is then blitted into the window, which converts.
SurfacePtr staging;

int32_t fitting_factor(int32_t width, int32_t height)
{
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    for (int32_t k = MAX_FACTOR; k > 1; --k) {
        RECT frame{0, 0, width * k, height * k};
        AdjustWindowRectEx(&frame, WINDOW_STYLE, FALSE, 0);
        if (frame.right - frame.left <= area.right - area.left &&
            frame.bottom - frame.top <= area.bottom - area.top) {
            return k;
        }
    }
    return 1;
}

bool has_image_layout(const SDL_Surface* surface)
{
    const SDL_PixelFormat* format = surface->format;
    return format->BytesPerPixel == 4 && format->Rmask == RMASK && format->Gmask == GMASK &&
           format->Bmask == BMASK;
}

// Every pixel of the picture as a k x k square of the target, which is
// k times its size and has the Image's layout.
void enlarge(const SDL_Surface* picture, SDL_Surface* target, int32_t k)
{
    const auto* source_rows = static_cast<const uint8_t*>(picture->pixels);
    auto* target_rows = static_cast<uint8_t*>(target->pixels);
    const size_t row_bytes = static_cast<size_t>(picture->w) * static_cast<size_t>(k) * 4;
    for (int32_t y = 0; y < picture->h; ++y) {
        const auto* source = reinterpret_cast<const uint32_t*>(source_rows + y * picture->pitch);
        auto* first = target_rows + static_cast<ptrdiff_t>(y) * k * target->pitch;
        auto* row = reinterpret_cast<uint32_t*>(first);
        for (int32_t x = 0; x < picture->w; ++x) {
            const uint32_t pixel = source[x] & 0x00FFFFFFu;
            for (int32_t i = 0; i < k; ++i) {
                *row++ = pixel;
            }
        }
        for (int32_t i = 1; i < k; ++i) {
            std::memcpy(first + static_cast<ptrdiff_t>(i) * target->pitch, first, row_bytes);
        }
    }
}

}  // namespace

SDL_Surface* display_set_video_mode(int32_t width, int32_t height, uint32_t flags)
{
    staging.reset();
    factor = width > 0 && height > 0 ? fitting_factor(width, height) : 1;
    if (factor == 1) {
        return SDL_SetVideoMode(width, height, 0, flags);
    }
    // 32 bits a pixel: SDL converts on its own where the desktop differs.
    SDL_Surface* window =
        SDL_SetVideoMode(width * factor, height * factor, 32, flags & ~Uint32{SDL_ANYFORMAT});
    if (window == nullptr) {
        return nullptr;
    }
    if (!has_image_layout(window)) {
        staging.reset(
            SDL_CreateRGBSurface(SDL_SWSURFACE, window->w, window->h, 32, RMASK, GMASK, BMASK, 0));
        if (!staging) {
            return nullptr;
        }
    }
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, RMASK, GMASK, BMASK, 0);
}

void display_show(SDL_Surface* surface, bool double_buffered)
{
    SDL_Surface* window = SDL_GetVideoSurface();
    if (window == nullptr) {
        return;
    }
    if (surface != window) {
        if (surface->w * factor != window->w || surface->h * factor != window->h) {
            return;
        }
        SDL_Surface* target = staging ? staging.get() : window;
        if (SDL_LockSurface(target) != 0) {
            return;
        }
        enlarge(surface, target, factor);
        SDL_UnlockSurface(target);
        if (staging) {
            SDL_BlitSurface(staging.get(), nullptr, window, nullptr);
        }
        double_buffered = (window->flags & SDL_DOUBLEBUF) != 0;
    }
    if (double_buffered) {
        SDL_Flip(window);
    } else {
        SDL_UpdateRect(window, 0, 0, 0, 0);
    }
}
