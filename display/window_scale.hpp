#pragma once
// The desktop's window, showing the picture enlarged with crisp pixels: every
// pixel of the picture a factor x factor square, by the largest whole factor
// that fits (in a window, the work area less the window's frame; in
// fullscreen, the whole screen, the picture centred on black). Shared by the
// desktop's platforms (display/native/, display/windows/): this layer alone
// decides the factor, the window's size and place and fullscreen; a platform
// answers only what it alone knows (display_desktop) and opens the window it
// is told to (display_open_window).
//
// The enlargement is done where it is cheapest. A runtime that enlarges a
// surface itself (sdl12-compat over SDL 2, on the graphics card where there
// is one) is handed the picture at its own size and told the factor. Where
// the runtime cannot (classic SDL 1.2, whose window shows a surface at its own
// size), the program enlarges the picture into SDL's surface itself, only the
// rows that changed since the last show. The presents draw straight into
// SDL's surface where it is the picture (a window the runtime enlarges, or one
// at the picture's size); otherwise into a picture-sized surface of this
// layer, in the Image's layout, which each show copies or enlarges into
// SDL's (the rows that changed). Main thread only; not for other modules.
#include <cstdint>

struct SDL_Surface;

struct WindowScaleRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// What a platform alone knows of its desktop.
struct WindowScaleDesktop {
    // The whole screen, and the part of it the desktop's panels leave.
    WindowScaleRect screen;
    WindowScaleRect work;
    // The room the window's title bar and border take beside and above or
    // below the picture.
    int32_t frame_width;
    int32_t frame_height;
    // The runtime enlarges a surface by a whole factor itself, with crisp
    // pixels: in a window by the factor it is told, in fullscreen to the
    // largest size of the surface's shape that fits the screen.
    bool runtime_scales;
};

// What the window will be for a picture.
struct WindowScalePlan {
    bool fullscreen;
    // Every pixel of the picture is a factor x factor square on the screen.
    int32_t factor;
    // The window's inside on the screen: its size, and (in a window) the place
    // of its top-left corner, centred across the work area and, with the
    // frame's room, down it. In fullscreen, the whole screen.
    WindowScaleRect window;
    // What SDL_SetVideoMode is asked for, and by how much the runtime
    // enlarges that surface into the window (1: not at all, the program
    // enlarges).
    int32_t surface_width;
    int32_t surface_height;
    int32_t runtime_factor;
    // The top-left corner of the picture in that surface, in the surface's
    // pixels: the picture shown there, enlarged by factor / runtime_factor.
    int32_t left;
    int32_t top;
};

// The largest whole factor k, at least 1, by which a width x height picture
// fits room_width x room_height.
int32_t window_scale_factor(int32_t width, int32_t height, int32_t room_width, int32_t room_height);
// The window for a width x height picture (both above 0) on the desktop, in
// fullscreen or not. The runtime is handed the enlargement whenever it can do
// it exactly: always in a window; in fullscreen when its enlargement to the
// screen comes out at the whole factor with the picture centred to the pixel,
// the program enlarging otherwise.
WindowScalePlan window_scale_plan(int32_t width, int32_t height, const WindowScaleDesktop& desktop,
                                  bool fullscreen);

// The mode change of a desktop platform: for a picture of no size, or where
// display_desktop says windows are not enlarged (a headless driver), SDL's own
// window at the picture's size (drawn into directly); otherwise the window of
// window_scale_plan, keeping fullscreen as it was, and the picture-sized
// surface for the presents: SDL's, or this layer's own picture (kept until the
// next mode change; the caller does not free either). Null when neither
// opens.
SDL_Surface* window_scale_set_mode(int32_t width, int32_t height, uint32_t flags);
// Makes the surface the presents draw into visible: this layer's own picture
// copied, or enlarged, into the window (the rows that changed since the last
// show, all of them in a new window); SDL's surface by SDL_Flip when double
// buffered, else an update of all of it.
void window_scale_present(SDL_Surface* surface, bool double_buffered);
// Fullscreen and back, as window_scale_plan decides; back as it was when the
// other way does not open. Returns the surface the presents draw into from
// then on (as window_scale_set_mode's), or null, changing nothing, without an
// enlarged window (or when neither way opens: there is then no window).
SDL_Surface* window_scale_toggle_fullscreen();

// The platform's half, one implementation per desktop platform chosen by the
// build. Fills desktop and returns true where windows are shown enlarged;
// false where they are not (a headless driver) or SDL's video cannot start.
bool display_desktop(WindowScaleDesktop* desktop);
// Opens SDL's window as the plan says: surface_width x surface_height with the
// SDL_SetVideoMode flags (32 bits a pixel), enlarged by the runtime by
// runtime_factor, in fullscreen or at the plan's place. SDL's window surface,
// or null when SDL cannot open it.
SDL_Surface* display_open_window(const WindowScalePlan& plan, uint32_t flags);
