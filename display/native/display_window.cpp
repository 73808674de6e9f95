// The desktop's window: the picture shown enlarged with crisp pixels
// (display/window_scale.hpp): by the largest whole factor whose window, with
// room for its title bar and border, fits the usable part of the screen, the
// work area that the desktop's panels leave (on X, the window manager's
// _NET_WORKAREA; the whole screen where nothing publishes one). In
// fullscreen the window is the screen's own size and the picture the largest
// whole multiple that fits, centred on black, without the mouse pointer.
// SDL's headless driver keeps a plain window at the picture's size.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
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

// SDL's X window, or 0 where there is none.
Window sdl_window(Display* display)
{
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (display == nullptr || SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return info.info.x11.wmwindow != 0 ? info.info.x11.wmwindow : info.info.x11.window;
}

// Puts the window's frame (the window itself where no window manager frames
// it) at x, y, as a move of the window asks a window manager to.
void move_window(Display* display, int32_t x, int32_t y)
{
    const Window window = sdl_window(display);
    if (window == 0) {
        return;
    }
    XMoveWindow(display, window, x, y);
    XFlush(display);
}

// Puts the window in the middle of the work area, room for its title bar
// included: SDL leaves a window that grows where its first, smaller one was,
// whence it may reach past the screen's edge.
void centre_window(Display* display, const Area& area, int32_t width, int32_t height)
{
    move_window(display, area.x + std::max(0, (area.width - width) / 2),
                area.y + std::max(0, (area.height - FRAME_HEIGHT - height) / 2));
}

// Where the window's frame was when it went to fullscreen: back from it, the
// window returns there (SDL and the window manager between them may leave it
// in the work area's corner).
bool window_place_noted = false;
int window_x = 0;
int window_y = 0;

// Notes where the window's frame is: the window manager's frame is the
// window's ancestor just below the root.
void note_window_place(Display* display)
{
    window_place_noted = false;
    Window window = sdl_window(display);
    for (int depth = 0; window != 0 && depth < 16; ++depth) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root || parent == 0) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, window, &attributes) != 0) {
                window_x = attributes.x;
                window_y = attributes.y;
                window_place_noted = true;
            }
            return;
        }
        window = parent;
    }
}

// The X display, when SDL shows its windows there; null otherwise.
Display* open_x_display()
{
    return driver_is("x11") ? XOpenDisplay(nullptr) : nullptr;
}

// Opens the window for the picture, in fullscreen or not; a window is put in
// the middle of the work area the first time.
bool open_window(int32_t width, int32_t height, uint32_t flags, bool fullscreen, bool first)
{
    Display* display = open_x_display();
    if (fullscreen && !first) {
        note_window_place(display);
    }
    const Area area = fullscreen ? screen : usable_area(display);
    const WindowScaleArea room{area.width - FRAME_WIDTH, area.height - FRAME_HEIGHT};
    const bool opened = window_scale_open(width, height, flags, fullscreen,
                                          WindowScaleArea{screen.width, screen.height}, room);
    if (opened && !fullscreen) {
        if (first || !window_place_noted) {
            const int32_t k = window_scale_factor(width, height, room.width, room.height);
            centre_window(display, area, width * k, height * k);
        } else {
            move_window(display, window_x, window_y);
        }
    }
    if (display != nullptr) {
        XCloseDisplay(display);
    }
    return opened;
}

}  // namespace

SDL_Surface* display_set_video_mode(int32_t width, int32_t height, uint32_t flags)
{
    const bool enlarge = width > 0 && height > 0 && start_video() && !driver_is("dummy") &&
                         screen.width > 0 && screen.height > 0;
    return window_scale_set_mode(width, height, flags, enlarge, open_window);
}

void display_show(SDL_Surface* surface, bool double_buffered)
{
    window_scale_present(surface, double_buffered);
}

void display_toggle_fullscreen()
{
    window_scale_toggle_fullscreen();
}
