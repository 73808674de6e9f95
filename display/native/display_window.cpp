// The desktop's window (display/window_scale.hpp decides it): what only this
// platform knows, the screen's size, the work area that the desktop's panels
// leave (on X, the window manager's _NET_WORKAREA; the whole screen where
// nothing publishes one) and whether the runtime enlarges the picture itself
// (sdl12-compat does, with crisp pixels once told to; classic SDL 1.2 does
// not); and the opening of SDL's window at the size and place it is given.
// SDL's headless driver keeps a plain window at the picture's size.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/display_internal.hpp"
#include "display/window_scale.hpp"

namespace {

// Room kept around the window for the title bar and the border that the
// window manager adds, whose size is not known before the window is shown:
// enough for the usual desktops' title bars.
constexpr int32_t FRAME_WIDTH = 16;
constexpr int32_t FRAME_HEIGHT = 64;

struct Area {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// The screen's size, as SDL found it before the first window.
Area screen{0, 0, 0, 0};

// Starts SDL's video (SDL_SetVideoMode would do it too) and notes the
// screen's size while no window of ours has changed what SDL reports.
bool start_video()
{
    // sdl12-compat reads its scaling method as the video starts: nearest
    // neighbour keeps every enlarged pixel a crisp square (its default
    // blends them).
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    if (screen.width <= 0 || screen.height <= 0) {
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        if (info != nullptr) {
            screen = Area{0, 0, info->current_w, info->current_h};
        }
    }
    return true;
}

// sdl12-compat, the SDL 1.2 of SDL 2, numbers its versions from 1.2.50 on
// (classic SDL 1.2 ended at 1.2.15); it enlarges a window's surface itself.
bool runtime_scales()
{
    const SDL_version* version = SDL_Linked_Version();
    return version != nullptr && version->major == 1 && version->minor == 2 && version->patch >= 50;
}

bool driver_is(const char* name)
{
    char driver[32] = {};
    return SDL_VideoDriverName(driver, sizeof driver) != nullptr && std::strcmp(driver, name) == 0;
}

// One 32-bit property of the X root window as longs (Xlib's form of 32-bit
// data): how many were read into values, at most count.
int read_root_cardinals(Display* display, const char* name, long* values, int count)
{
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) {
        return 0;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 1024, False,
                                          XA_CARDINAL, &type, &format, &items, &after, &data);
    int read = 0;
    if (status == Success && type == XA_CARDINAL && format == 32 && data != nullptr) {
        read = static_cast<int>(std::min<unsigned long>(items, static_cast<unsigned long>(count)));
        std::memcpy(values, data, static_cast<size_t>(read) * sizeof(long));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return read;
}

// The screen less what the desktop's panels take: on X the work area of the
// current desktop that the window manager publishes, within the screen.
Area usable_area(Display* display)
{
    Area area = screen;
    if (display == nullptr) {
        return area;
    }
    long desktop = 0;
    if (read_root_cardinals(display, "_NET_CURRENT_DESKTOP", &desktop, 1) != 1) {
        desktop = 0;
    }
    // x, y, width and height for each desktop.
    long work[4 * 64] = {};
    const int read = read_root_cardinals(display, "_NET_WORKAREA", work, 4 * 64);
    if (desktop < 0 || 4 * desktop + 4 > read) {
        desktop = 0;
    }
    if (read >= 4 * desktop + 4) {
        const long* entry = work + 4 * desktop;
        const long x = std::max<long>(entry[0], 0);
        const long y = std::max<long>(entry[1], 0);
        const long width = std::min<long>(entry[0] + entry[2], screen.width) - x;
        const long height = std::min<long>(entry[1] + entry[3], screen.height) - y;
        if (width > 0 && height > 0) {
            area = Area{static_cast<int32_t>(x), static_cast<int32_t>(y),
                        static_cast<int32_t>(width), static_cast<int32_t>(height)};
        }
    }
    return area;
}

// Puts the window's top-left corner at (x, y): SDL leaves a window that grows
// where its first, smaller one was, whence it may reach past the screen's
// edge.
void place_window(Display* display, int32_t x, int32_t y)
{
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (display == nullptr || SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    const Window window =
        info.info.x11.wmwindow != 0 ? info.info.x11.wmwindow : info.info.x11.window;
    if (window == 0) {
        return;
    }
    XMoveWindow(display, window, x, y);
    XFlush(display);
}

// The X display, when SDL shows its windows there; null otherwise.
Display* open_x_display()
{
    return driver_is("x11") ? XOpenDisplay(nullptr) : nullptr;
}

}  // namespace

bool display_desktop(WindowScaleDesktop* desktop)
{
    if (!start_video() || driver_is("dummy") || screen.width <= 0 || screen.height <= 0) {
        return false;
    }
    Display* display = open_x_display();
    const Area area = usable_area(display);
    if (display != nullptr) {
        XCloseDisplay(display);
    }
    *desktop = WindowScaleDesktop{WindowScaleRect{0, 0, screen.width, screen.height},
                                  WindowScaleRect{area.x, area.y, area.width, area.height},
                                  FRAME_WIDTH, FRAME_HEIGHT, runtime_scales()};
    return true;
}

SDL_Surface* display_open_window(const WindowScalePlan& plan, uint32_t flags)
{
    // sdl12-compat reads these as each window opens: the factor by which it
    // enlarges a window's surface (fullscreen: to fill the screen whatever
    // it is) and the window's place.
    char factor[16];
    std::snprintf(factor, sizeof factor, "%d", plan.fullscreen ? 1 : plan.runtime_factor);
    setenv("SDL12COMPAT_WINDOW_SCALING", factor, 1);
    char place[32];
    std::snprintf(place, sizeof place, "%d,%d", plan.window.x, plan.window.y);
    setenv("SDL_VIDEO_WINDOW_POS", place, 1);
    SDL_Surface* window = SDL_SetVideoMode(plan.surface_width, plan.surface_height, 32,
                                           plan.fullscreen ? flags | SDL_FULLSCREEN : flags);
    if (window != nullptr && !plan.fullscreen) {
        // Back from fullscreen a runtime may keep the window where it was.
        Display* display = open_x_display();
        place_window(display, plan.window.x, plan.window.y);
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
    return window;
}

SDL_Surface* display_set_video_mode(int32_t width, int32_t height, uint32_t flags)
{
    return window_scale_set_mode(width, height, flags);
}

void display_show(SDL_Surface* surface, bool double_buffered)
{
    window_scale_present(surface, double_buffered);
}

SDL_Surface* display_toggle_fullscreen()
{
    return window_scale_toggle_fullscreen();
}
