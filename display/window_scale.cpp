#include "display/window_scale.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The Image's layout (0x00RRGGBB pixels, the top byte ignored).
constexpr Uint32 RMASK = 0x00FF0000;
constexpr Uint32 GMASK = 0x0000FF00;
constexpr Uint32 BMASK = 0x000000FF;

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// What the window was opened for: the picture's size, its factor and its
// place in the window.
int32_t picture_width = 0;
int32_t picture_height = 0;
int32_t factor = 1;
int32_t left = 0;
int32_t top = 0;
// The enlarged picture in the Image's layout, when the window's own format
// differs: it is then blitted into the window, which converts.
SurfacePtr staging;
// The whole window is shown at the first show after opening, its black
// border with it; later shows update the picture's part only.
bool whole_window_due = false;

bool has_image_layout(const SDL_Surface* surface)
{
    const SDL_PixelFormat* format = surface->format;
    return format->BytesPerPixel == 4 && format->Rmask == RMASK && format->Gmask == GMASK &&
           format->Bmask == BMASK;
}

// Every pixel of the picture as a k x k square of the target, from (x, y)
// on; the target has the Image's layout and room for the enlarged picture
// there (checked by the caller).
void enlarge(const SDL_Surface* picture, SDL_Surface* target, int32_t k, int32_t x, int32_t y)
{
    const auto* source_rows = static_cast<const uint8_t*>(picture->pixels);
    auto* target_rows = static_cast<uint8_t*>(target->pixels) +
                        static_cast<ptrdiff_t>(y) * target->pitch + static_cast<ptrdiff_t>(x) * 4;
    const size_t row_bytes = static_cast<size_t>(picture->w) * static_cast<size_t>(k) * 4;
    for (int32_t row_y = 0; row_y < picture->h; ++row_y) {
        const auto* source =
            reinterpret_cast<const uint32_t*>(source_rows + row_y * picture->pitch);
        auto* first = target_rows + static_cast<ptrdiff_t>(row_y) * k * target->pitch;
        auto* row = reinterpret_cast<uint32_t*>(first);
        for (int32_t column = 0; column < picture->w; ++column) {
            const uint32_t pixel = source[column] & 0x00FFFFFFu;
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

int32_t window_scale_factor(int32_t width, int32_t height, int32_t room_width, int32_t room_height)
{
    if (width <= 0 || height <= 0) {
        return 1;
    }
    // SDL 1.2 keeps a surface's row length in 16 bits: a 32-bit row stays
    // below 65536 bytes.
    constexpr int32_t MAX_SIDE = 16383;
    const int32_t k =
        std::min({room_width / width, room_height / height, MAX_SIDE / width, MAX_SIDE / height});
    return k > 1 ? k : 1;
}

namespace {

// Opens SDL's window at window_width x window_height to show a width x height
// picture at factor k, centred on black.
bool open_scaled(int32_t width, int32_t height, int32_t k, int32_t window_width,
                 int32_t window_height, uint32_t flags)
{
    staging.reset();
    picture_width = 0;
    picture_height = 0;
    SDL_Surface* window = SDL_SetVideoMode(window_width, window_height, 32,
                                           flags & ~static_cast<uint32_t>(SDL_ANYFORMAT));
    if (window == nullptr) {
        return false;
    }
    if (window->w < width * k || window->h < height * k) {
        return false;
    }
    if (!has_image_layout(window)) {
        staging.reset(
            SDL_CreateRGBSurface(SDL_SWSURFACE, width * k, height * k, 32, RMASK, GMASK, BMASK, 0));
        if (!staging) {
            return false;
        }
    }
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
    picture_width = width;
    picture_height = height;
    factor = k;
    left = (window->w - width * k) / 2;
    top = (window->h - height * k) / 2;
    whole_window_due = true;
    return true;
}

// The window's caption and icon caption, copied (SDL frees its own texts
// when they are set again). SDL 1.2 hands them out as char*, Emscripten's SDL
// as const char*.
template <typename Text>
bool read_caption(void (*get)(Text**, Text**), std::string& title, std::string& icon)
{
    Text* title_text = nullptr;
    Text* icon_text = nullptr;
    get(&title_text, &icon_text);
    title = title_text != nullptr ? title_text : "";
    icon = icon_text != nullptr ? icon_text : "";
    return title_text != nullptr;
}

}  // namespace

bool window_scale_open(int32_t width, int32_t height, uint32_t flags, bool fullscreen,
                       WindowScaleArea screen, WindowScaleArea room)
{
    std::string title;
    std::string icon;
    const bool captioned = read_caption(SDL_WM_GetCaption, title, icon);
    bool opened = false;
    if (fullscreen) {
        const int32_t k = window_scale_factor(width, height, screen.width, screen.height);
        opened = open_scaled(width, height, k, screen.width, screen.height, flags | SDL_FULLSCREEN);
    } else {
        const int32_t k = window_scale_factor(width, height, room.width, room.height);
        opened = open_scaled(width, height, k, width * k, height * k, flags);
    }
    if (captioned) {
        SDL_WM_SetCaption(title.c_str(), icon.c_str());
    }
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
    return opened;
}

namespace {

// A width x height surface in the Image's layout for the presents to draw
// into; the caller frees it (SDL_FreeSurface). Null when memory runs out.
SDL_Surface* new_picture(int32_t width, int32_t height)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, RMASK, GMASK, BMASK, 0);
}

// Enlarges the picture into the window opened last and makes it visible.
// Does nothing without a window, or for a picture of another size than the
// window was opened for.
void show_enlarged(SDL_Surface* picture)
{
    SDL_Surface* window = SDL_GetVideoSurface();
    if (window == nullptr || picture == nullptr || picture == window ||
        picture->w != picture_width || picture->h != picture_height ||
        picture->format->BytesPerPixel != 4) {
        return;
    }
    if (staging) {
        if (SDL_LockSurface(staging.get()) != 0) {
            return;
        }
        enlarge(picture, staging.get(), factor, 0, 0);
        SDL_UnlockSurface(staging.get());
        SDL_Rect place{static_cast<Sint16>(left), static_cast<Sint16>(top), 0, 0};
        SDL_BlitSurface(staging.get(), nullptr, window, &place);
    } else {
        if (SDL_LockSurface(window) != 0) {
            return;
        }
        enlarge(picture, window, factor, left, top);
        SDL_UnlockSurface(window);
    }
    if ((window->flags & SDL_DOUBLEBUF) != 0) {
        SDL_Flip(window);
    } else if (whole_window_due) {
        SDL_UpdateRect(window, 0, 0, 0, 0);
    } else {
        SDL_UpdateRect(window, left, top, static_cast<Uint32>(picture_width * factor),
                       static_cast<Uint32>(picture_height * factor));
    }
    whole_window_due = false;
}

// The mode last set: its picture, whether it is enlarged, by which opener,
// and whether in fullscreen.
struct Mode {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t flags = 0;
    WindowScaleOpener open = nullptr;
    bool fullscreen = false;
};
Mode mode;

}  // namespace

SDL_Surface* window_scale_set_mode(int32_t width, int32_t height, uint32_t flags, bool enlarge,
                                   WindowScaleOpener open)
{
    const bool fullscreen = mode.fullscreen;
    mode = Mode{width, height, flags, nullptr, false};
    if (!enlarge || open == nullptr || width <= 0 || height <= 0) {
        return SDL_SetVideoMode(width, height, 0, flags);
    }
    mode.open = open;
    mode.fullscreen = fullscreen;
    if (!open(width, height, flags, fullscreen, true)) {
        mode.open = nullptr;
        return nullptr;
    }
    return new_picture(width, height);
}

void window_scale_present(SDL_Surface* surface, bool double_buffered)
{
    if (mode.open != nullptr) {
        show_enlarged(surface);
    } else if (double_buffered) {
        SDL_Flip(surface);
    } else {
        SDL_UpdateRect(surface, 0, 0, 0, 0);
    }
}

void window_scale_toggle_fullscreen()
{
    if (mode.open == nullptr) {
        return;
    }
    mode.fullscreen = !mode.fullscreen;
    if (!mode.open(mode.width, mode.height, mode.flags, mode.fullscreen, false)) {
        mode.fullscreen = !mode.fullscreen;
        mode.open(mode.width, mode.height, mode.flags, mode.fullscreen, false);
    }
}
