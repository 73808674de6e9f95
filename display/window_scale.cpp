#include "display/window_scale.hpp"

#include "display/screen.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The Image's layout (0x00RRGGBB pixels, the top byte ignored).
constexpr Uint32 RMASK = 0x00FF0000;
constexpr Uint32 GMASK = 0x0000FF00;
constexpr Uint32 BMASK = 0x000000FF;

}  // namespace

int32_t window_scale_factor(int32_t width, int32_t height, int32_t room_width, int32_t room_height)
{
    if (width <= 0 || height <= 0) {
        return 1;
    }
    const int32_t k = std::min({room_width / width, room_height / height, SCREEN_MAX_SIDE / width,
                                SCREEN_MAX_SIDE / height});
    return k > 1 ? k : 1;
}

namespace {

// Where a runtime that fills the screen shows a surface of about the
// screen's shape: enlarged by one scale, the largest that fits (the screen's
// side over the surface's along the tighter side), and centred, to whole
// pixels. Shows whether that scale is exactly k, and where the surface's
// top-left pixel lands.
struct RuntimeShow {
    bool exact;
    int32_t x;
    int32_t y;
};

RuntimeShow runtime_show(int32_t screen_width, int32_t screen_height, int32_t surface_width,
                         int32_t surface_height, int32_t k)
{
    const int64_t wide = static_cast<int64_t>(surface_width) * screen_height;
    const int64_t tall = static_cast<int64_t>(surface_height) * screen_width;
    // Shapes within a thousandth of each other are taken as one by the
    // runtime, which then measures its scale along the width: avoided.
    const int64_t near = static_cast<int64_t>(surface_height) * screen_height;
    if (wide != tall && (wide > tall ? wide - tall : tall - wide) * 1000 < near) {
        return RuntimeShow{false, 0, 0};
    }
    if (wide == tall) {
        return RuntimeShow{screen_width == surface_width * k, 0, 0};
    }
    if (wide > tall) {
        return RuntimeShow{screen_width == surface_width * k, 0,
                           (screen_height - surface_height * k) / 2};
    }
    return RuntimeShow{screen_height == surface_height * k, (screen_width - surface_width * k) / 2,
                       0};
}

WindowScalePlan fullscreen_plan(int32_t width, int32_t height, const WindowScaleDesktop& desktop)
{
    const WindowScaleRect screen{0, 0, desktop.screen.width, desktop.screen.height};
    const int32_t k = window_scale_factor(width, height, screen.width, screen.height);
    // The picture centred on the screen, to the pixel.
    const int32_t left = std::max(0, (screen.width - width * k) / 2);
    const int32_t top = std::max(0, (screen.height - height * k) / 2);
    if (desktop.runtime_scales && k > 1) {
        // The runtime is handed a surface of about the screen's size divided
        // by k, the picture in it: the first of a few such sizes that the
        // runtime shows at exactly k with the picture where it belongs.
        for (int32_t w = screen.width / k; w >= width && w + 2 >= screen.width / k; --w) {
            for (int32_t h = screen.height / k; h >= height && h + 2 >= screen.height / k; --h) {
                const RuntimeShow show = runtime_show(screen.width, screen.height, w, h, k);
                const int32_t inner_left = (left - show.x) / k;
                const int32_t inner_top = (top - show.y) / k;
                if (show.exact && show.x + inner_left * k == left && inner_left >= 0 &&
                    inner_left + width <= w && show.y + inner_top * k == top && inner_top >= 0 &&
                    inner_top + height <= h) {
                    return WindowScalePlan{true, k, screen, w, h, k, inner_left, inner_top};
                }
            }
        }
    }
    return WindowScalePlan{true, k, screen, screen.width, screen.height, 1, left, top};
}

}  // namespace

WindowScalePlan window_scale_plan(int32_t width, int32_t height, const WindowScaleDesktop& desktop,
                                  bool fullscreen)
{
    if (fullscreen) {
        return fullscreen_plan(width, height, desktop);
    }
    const WindowScaleRect& work = desktop.work;
    const int32_t k = window_scale_factor(width, height, work.width - desktop.frame_width,
                                          work.height - desktop.frame_height);
    const int32_t window_width = width * k;
    const int32_t window_height = height * k;
    const WindowScaleRect window{
        work.x + std::max(0, (work.width - window_width) / 2),
        work.y + std::max(0, (work.height - desktop.frame_height - window_height) / 2),
        window_width, window_height};
    if (desktop.runtime_scales) {
        return WindowScalePlan{false, k, window, width, height, k, 0, 0};
    }
    return WindowScalePlan{false, k, window, window_width, window_height, 1, 0, 0};
}

namespace {

// The window opened last: its plan, and the picture as last shown there (one
// row of the picture after another), for the shows to find the rows that
// changed. `whole_window_due` until the first show after an opening, which
// shows the whole window, its black border with it.
struct Shown {
    WindowScalePlan plan{};
    std::vector<uint32_t> pixels;
    bool whole_window_due = false;
    // The runs of rows that changed at a show, each one rectangle of the
    // window to update (kept, so that no show allocates).
    std::vector<SDL_Rect> changed;
};
Shown shown;

// The mode last set: its picture and flags, whether it is enlarged and
// whether in fullscreen.
struct Mode {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t flags = 0;
    bool enlarged = false;
    bool fullscreen = false;
};
Mode mode;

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

// The picture's pixel converted to a 32-bit surface's format (the same value
// in the Image's layout).
struct PixelMap {
    bool same;
    SDL_PixelFormat format;
};

PixelMap pixel_map(const SDL_Surface* window)
{
    const SDL_PixelFormat& format = *window->format;
    return PixelMap{format.Rmask == RMASK && format.Gmask == GMASK && format.Bmask == BMASK,
                    format};
}

uint32_t map_pixel(const PixelMap& map, uint32_t pixel)
{
    if (map.same) {
        return pixel & 0x00FFFFFFu;
    }
    const SDL_PixelFormat& f = map.format;
    const uint32_t r = (pixel >> 16) & 0xFF;
    const uint32_t g = (pixel >> 8) & 0xFF;
    const uint32_t b = pixel & 0xFF;
    return ((r >> f.Rloss) << f.Rshift) | ((g >> f.Gloss) << f.Gshift) |
           ((b >> f.Bloss) << f.Bshift);
}

// One row of the picture as k rows of k x k squares in the window, from its
// pixel (x, y) on; the window is 32-bit and has room there (checked when it
// was opened).
void enlarge_row(const uint32_t* source, int32_t count, SDL_Surface* window, const PixelMap& map,
                 int32_t k, int32_t x, int32_t y)
{
    auto* first = static_cast<uint8_t*>(window->pixels) +
                  static_cast<ptrdiff_t>(y) * window->pitch + static_cast<ptrdiff_t>(x) * 4;
    auto* row = reinterpret_cast<uint32_t*>(first);
    if (k == 1) {
        if (map.same) {
            std::memcpy(row, source, static_cast<size_t>(count) * 4);
        } else {
            for (int32_t column = 0; column < count; ++column) {
                row[column] = map_pixel(map, source[column]);
            }
        }
        return;
    }
    for (int32_t column = 0; column < count; ++column) {
        const uint32_t pixel = map_pixel(map, source[column]);
        for (int32_t i = 0; i < k; ++i) {
            *row++ = pixel;
        }
    }
    const size_t row_bytes = static_cast<size_t>(count) * static_cast<size_t>(k) * 4;
    for (int32_t i = 1; i < k; ++i) {
        std::memcpy(first + static_cast<ptrdiff_t>(i) * window->pitch, first, row_bytes);
    }
}

// Opens the window of the plan, black, keeping its caption; false when SDL
// cannot open it or gives a surface that cannot hold the picture.
bool open_planned(const WindowScalePlan& plan, uint32_t flags, int32_t width, int32_t height)
{
    std::string title;
    std::string icon;
    const bool captioned = read_caption(SDL_WM_GetCaption, title, icon);
    shown = Shown{};
    SDL_Surface* window = display_open_window(plan, flags & ~static_cast<uint32_t>(SDL_ANYFORMAT));
    const int32_t enlarged = plan.factor / plan.runtime_factor;
    const bool opened = window != nullptr && window->format->BytesPerPixel == 4 &&
                        window->w >= plan.left + width * enlarged &&
                        window->h >= plan.top + height * enlarged;
    if (opened) {
        SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
        shown.plan = plan;
        shown.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        shown.changed.reserve(static_cast<size_t>(height));
        shown.whole_window_due = true;
    }
    if (captioned) {
        SDL_WM_SetCaption(title.c_str(), icon.c_str());
    }
    SDL_ShowCursor(plan.fullscreen ? SDL_DISABLE : SDL_ENABLE);
    return opened;
}

// Opens the window for the mode's picture, in fullscreen or not.
bool open_window(bool fullscreen)
{
    WindowScaleDesktop desktop{};
    if (!display_desktop(&desktop)) {
        return false;
    }
    return open_planned(window_scale_plan(mode.width, mode.height, desktop, fullscreen), mode.flags,
                        mode.width, mode.height);
}

// Shows the picture in the window opened last: the rows that changed since
// the last show (all of them in a new window, or one that flips between two
// buffers), enlarged where the program enlarges, and then only their part
// of the window is updated. Does nothing without a window, or for a picture
// of another size than the window was opened for.
void show_picture(SDL_Surface* picture)
{
    SDL_Surface* window = SDL_GetVideoSurface();
    const int32_t width = mode.width;
    const int32_t height = mode.height;
    if (window == nullptr || picture == nullptr || picture == window || shown.pixels.empty() ||
        picture->w != width || picture->h != height || picture->format->BytesPerPixel != 4 ||
        SDL_LockSurface(window) != 0) {
        return;
    }
    const bool flips = (window->flags & SDL_DOUBLEBUF) != 0;
    const bool whole = shown.whole_window_due || flips;
    const int32_t k = shown.plan.factor / shown.plan.runtime_factor;
    const PixelMap map = pixel_map(window);
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    std::vector<SDL_Rect>& changed = shown.changed;
    changed.clear();
    const auto* source_rows = static_cast<const uint8_t*>(picture->pixels);
    for (int32_t y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const uint32_t*>(source_rows + y * picture->pitch);
        uint32_t* last = shown.pixels.data() + static_cast<ptrdiff_t>(y) * width;
        if (!whole && std::memcmp(last, source, row_bytes) == 0) {
            continue;
        }
        std::memcpy(last, source, row_bytes);
        enlarge_row(source, width, window, map, k, shown.plan.left, shown.plan.top + y * k);
        const auto row_top = static_cast<Sint16>(shown.plan.top + y * k);
        if (!changed.empty() && changed.back().y + changed.back().h == row_top) {
            changed.back().h = static_cast<Uint16>(changed.back().h + k);
        } else {
            changed.push_back(SDL_Rect{static_cast<Sint16>(shown.plan.left), row_top,
                                       static_cast<Uint16>(width * k), static_cast<Uint16>(k)});
        }
    }
    SDL_UnlockSurface(window);
    if (flips) {
        SDL_Flip(window);
    } else if (shown.whole_window_due) {
        SDL_UpdateRect(window, 0, 0, 0, 0);
    } else if (!changed.empty()) {
        SDL_UpdateRects(window, static_cast<int>(changed.size()), changed.data());
    }
    shown.whole_window_due = false;
}

// Where the window's surface is the picture itself (a window that the
// runtime enlarges, or one at the picture's size), the presents draw into it
// directly; otherwise into the picture, kept across the switches to
// fullscreen and back, which each show copies or enlarges into the window.
bool is_direct(const WindowScalePlan& plan)
{
    return plan.surface_width == mode.width && plan.surface_height == mode.height;
}

// The picture the presents draw into where the window is not the picture: in
// the Image's layout, the mode's size. Kept until the next mode change, and
// at the end of the process left to it.
SDL_Surface* picture = nullptr;

// The surface the presents draw into in the window opened last, or null.
SDL_Surface* presents_surface()
{
    if (is_direct(shown.plan)) {
        return SDL_GetVideoSurface();
    }
    if (picture == nullptr) {
        picture = SDL_CreateRGBSurface(SDL_SWSURFACE, mode.width, mode.height, 32, RMASK, GMASK,
                                       BMASK, 0);
    }
    return picture;
}

}  // namespace

SDL_Surface* window_scale_set_mode(int32_t width, int32_t height, uint32_t flags)
{
    const bool fullscreen = mode.enlarged && mode.fullscreen;
    mode = Mode{width, height, flags, false, false};
    shown = Shown{};
    if (picture != nullptr) {
        SDL_FreeSurface(picture);
        picture = nullptr;
    }
    WindowScaleDesktop desktop{};
    if (width <= 0 || height <= 0 || !display_desktop(&desktop)) {
        return SDL_SetVideoMode(width, height, 0, flags);
    }
    if (!open_planned(window_scale_plan(width, height, desktop, fullscreen), flags, width,
                      height)) {
        return nullptr;
    }
    mode.enlarged = true;
    mode.fullscreen = fullscreen;
    return presents_surface();
}

void window_scale_present(SDL_Surface* surface, bool double_buffered)
{
    if (mode.enlarged && surface == picture) {
        show_picture(surface);
    } else if (double_buffered) {
        SDL_Flip(surface);
    } else {
        SDL_UpdateRect(surface, 0, 0, 0, 0);
    }
}

SDL_Surface* window_scale_toggle_fullscreen()
{
    if (!mode.enlarged) {
        return nullptr;
    }
    mode.fullscreen = !mode.fullscreen;
    if (!open_window(mode.fullscreen)) {
        mode.fullscreen = !mode.fullscreen;
        if (!open_window(mode.fullscreen)) {
            mode.enlarged = false;
            return nullptr;
        }
    }
    return presents_surface();
}
