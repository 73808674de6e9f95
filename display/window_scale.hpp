#pragma once
// The desktop's window, showing the picture enlarged with crisp pixels: SDL's
// window is a whole multiple of the picture's size (or, in fullscreen, the
// screen's own size), and the presents draw into a picture-sized surface of
// their own in the Image's layout, which each show enlarges into the window,
// every pixel a factor x factor square, centred on black. Shared by the
// desktop's platforms (display/native/, display/windows/), which find the
// screen, its usable area and the window's frame each in their own way. Main
// thread only; not for other modules.
#include <cstdint>

struct SDL_Surface;

struct WindowScaleArea {
    int32_t width;
    int32_t height;
};

// The largest whole factor k, at least 1, by which a width x height picture
// fits room_width x room_height.
int32_t window_scale_factor(int32_t width, int32_t height, int32_t room_width, int32_t room_height);
// Opens SDL's window, black, for a width x height picture, with the flags of
// SDL_SetVideoMode (32 bits a pixel; SDL converts where the display differs).
// In fullscreen it is the screen's size, the picture the largest whole
// multiple that fits, centred, and the mouse pointer hidden; otherwise it is
// the largest whole multiple of the picture, at least 1x, that fits room (the
// usable area less the window's frame), with the pointer shown. The window
// keeps its caption. False when SDL cannot open it (there is then no window).
bool window_scale_open(int32_t width, int32_t height, uint32_t flags, bool fullscreen,
                       WindowScaleArea screen, WindowScaleArea room);

// The platform's opening of its window for a width x height picture with the
// SDL_SetVideoMode flags, in fullscreen or not: window_scale_open with the
// screen and room the platform finds. `first` when the mode is set rather
// than toggled (the desktop then centres the window). False when SDL cannot
// open it.
using WindowScaleOpener = bool (*)(int32_t width, int32_t height, uint32_t flags, bool fullscreen,
                                   bool first);
// The mode change of a platform that enlarges: for a picture of no size, or
// when enlarge is false (a headless driver), SDL's own window at the
// picture's size; otherwise a window from open and a picture-sized surface
// for the presents (the caller frees it), leaving fullscreen as it was.
// Null when neither opens.
SDL_Surface* window_scale_set_mode(int32_t width, int32_t height, uint32_t flags, bool enlarge,
                                   WindowScaleOpener open);
// Makes the whole surface visible: enlarged into the window where the mode
// enlarges, else SDL_Flip when double buffered or an update of all of it.
void window_scale_present(SDL_Surface* surface, bool double_buffered);
// Fullscreen and back, by the opener of the last mode change; back as it was
// when the other way does not open. Nothing without an enlarged window.
void window_scale_toggle_fullscreen();
