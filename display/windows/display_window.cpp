// Windows' window (display/window_scale.hpp decides it): what only this
// platform knows, the screen's size, the desktop's work area (the screen less
// the task bar) and the size of the window's caption and border; and the
// opening of SDL's window at the size and place it is given. The classic SDL
// 1.2 runtime shows a surface at its own size only, so the program enlarges
// the picture itself.
#include <windows.h>

#include <SDL.h>
#include <SDL_syswm.h>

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

WindowScaleRect screen_size()
{
    return WindowScaleRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The room the caption and border take around the window's inside: left,
// top, right, bottom as AdjustWindowRectEx widens an empty rectangle.
RECT frame_rect()
{
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WINDOW_STYLE, FALSE, 0);
    return frame;
}

// Puts the window with its inside's left edge at x and its caption's top
// edge at y: the place window_scale_plan gives centres the inside across the
// work area, and the window with its frame down it.
void place_window(int32_t x, int32_t y)
{
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.window == nullptr) {
        return;
    }
    const RECT frame = frame_rect();
    SetWindowPos(info.window, nullptr, x + frame.left, y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool display_desktop(WindowScaleDesktop* desktop)
{
    use_real_pixels();
    const WindowScaleRect screen = screen_size();
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        area = RECT{0, 0, screen.width, screen.height};
    }
    const RECT frame = frame_rect();
    *desktop = WindowScaleDesktop{
        screen,
        WindowScaleRect{area.left, area.top, area.right - area.left, area.bottom - area.top},
        frame.right - frame.left, frame.bottom - frame.top, false};
    return screen.width > 0 && screen.height > 0;
}

SDL_Surface* display_open_window(const WindowScalePlan& plan, uint32_t flags)
{
    SDL_Surface* window = SDL_SetVideoMode(plan.surface_width, plan.surface_height, 32,
                                           plan.fullscreen ? flags | SDL_FULLSCREEN : flags);
    if (window != nullptr && !plan.fullscreen) {
        place_window(plan.window.x, plan.window.y);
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
