// Windows' window: the classic SDL 1.2 runtime shows a surface at its own
// size only, so the picture is enlarged by the program with crisp pixels
// (display/window_scale.hpp): by the largest whole factor whose window, with
// its caption and border, fits the desktop's work area (the screen less the
// task bar). In fullscreen the window is the screen's own size and the
// picture the largest whole multiple that fits, centred on black, without the
// mouse pointer.
#include <windows.h>

#include <SDL.h>

#include "display/display_internal.hpp"
#include "display/window_scale.hpp"

namespace {

// The frame around the picture: SDL 1.2's window is captioned, with a close
// and a minimise button, and not resizable.
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The picture the window was last asked for.
int32_t picture_width = 0;
int32_t picture_height = 0;
uint32_t picture_flags = 0;
// The window shows a picture surface of its own, enlarged (not a picture of
// no size).
bool enlarged = false;
bool fullscreen = false;

// Screens scaled above 100 % would otherwise show the program's window
// stretched by the system, blurring every pixel, and report sizes in scaled
// units: the program takes the display's own pixels, once, before the first
// window.
void use_real_pixels()
{
    static const bool done = SetProcessDPIAware() != 0;
    (void)done;
}

WindowScaleArea screen_size()
{
    return WindowScaleArea{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The room for the window's client area: the work area less the frame.
WindowScaleArea window_room()
{
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        const WindowScaleArea screen = screen_size();
        area = RECT{0, 0, screen.width, screen.height};
    }
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WINDOW_STYLE, FALSE, 0);
    return WindowScaleArea{(area.right - area.left) - (frame.right - frame.left),
                           (area.bottom - area.top) - (frame.bottom - frame.top)};
}

// Opens the window for the picture, in fullscreen or not.
bool open_window()
{
    return window_scale_open(picture_width, picture_height, picture_flags, fullscreen,
                             screen_size(), window_room());
}

}  // namespace

SDL_Surface* display_set_video_mode(int32_t width, int32_t height, uint32_t flags)
{
    picture_width = width;
    picture_height = height;
    picture_flags = flags;
    use_real_pixels();
    enlarged = width > 0 && height > 0;
    if (!enlarged) {
        fullscreen = false;
        return SDL_SetVideoMode(width, height, 0, flags);
    }
    if (!open_window()) {
        return nullptr;
    }
    return window_scale_picture(width, height);
}

void display_show(SDL_Surface* surface, bool double_buffered)
{
    if (enlarged) {
        window_scale_show(surface);
    } else if (double_buffered) {
        SDL_Flip(surface);
    } else {
        SDL_UpdateRect(surface, 0, 0, 0, 0);
    }
}

void display_toggle_fullscreen()
{
    if (!enlarged) {
        return;
    }
    fullscreen = !fullscreen;
    if (!open_window()) {
        // Back as it was.
        fullscreen = !fullscreen;
        open_window();
    }
}
