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
bool open_window(int32_t width, int32_t height, uint32_t flags, bool fullscreen, bool)
{
    return window_scale_open(width, height, flags, fullscreen, screen_size(), window_room());
}

}  // namespace

SDL_Surface* display_set_video_mode(int32_t width, int32_t height, uint32_t flags)
{
    use_real_pixels();
    return window_scale_set_mode(width, height, flags, true, open_window);
}

void display_show(SDL_Surface* surface, bool double_buffered)
{
    window_scale_present(surface, double_buffered);
}

void display_toggle_fullscreen()
{
    window_scale_toggle_fullscreen();
}
