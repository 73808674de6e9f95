#pragma once
// The one window of the process. The module keeps the single Screen record,
// the SDL window surface and its settings in module-wide variables; every
// operation first checks that it was handed that record. Rejected calls are
// silent: nothing is printed and the call returns at once (null, 0, false or
// nothing).
//
// The window surface's layout is examined once per mode change. When it is
// 32-bit 0x00RRGGBB with rows exactly width × 4 bytes apart and the size
// that was asked for, the presents copy or exchange pixels directly;
// otherwise (an 8-bit palette window, a 16-bit display) they go through the
// converting present. A window of that size whose pixels are the bytes R, G,
// B, A (a browser canvas) gets a copy that converts each pixel. Nothing is
// ever written outside the window surface.
//
// The presents can be paced to a frame rate (screen_set_frame_rate): each
// present waits until its frame is due, and a frame late for a display
// slower than the rate is dropped, the present returning at once without
// touching the window. The schedule, how a slow display and a stall are met,
// is display/frame_clock.hpp's. The desktop sleeps until the frame is due
// (the window system may wait for its refresh too). In the browser every
// present shown, paced or not, yields to the page until an animation frame,
// the first at or after the frame's due time.
//
// SDL_SetVideoMode initialises SDL's video subsystem by itself when nothing
// has done it before, so the screen needs no SDL_Init of its own.
#include <cstdint>
#include <type_traits>

#include "display/frame_clock.hpp"
#include "image/image.hpp"

struct Screen {
    int32_t width;   // width of the current video mode in pixels
    int32_t height;  // height of the current video mode in pixels
    int32_t depth;   // the window surface's bits per pixel
};
static_assert(std::is_trivially_copyable_v<Screen>);

// Largest width or height a mode may have: SDL 1.2 keeps a surface's row
// length in 16 bits, so a 32-bit row must stay below 65536 bytes.
inline constexpr int32_t SCREEN_MAX_SIDE = 16383;

// Creates the screen and opens a 256 × 256 window captioned "QIRODEMO".
// A second call returns the existing record. Null when memory runs out. If
// the window cannot be opened the record is still returned, without a
// window surface: check screen_is_open.
Screen* screen_create();
// Opens the window at width × height (display depth) and captions it
// "QIRODEMO"; the record then holds the size and the surface's depth.
// Rejected: not the screen, a negative side or one above SCREEN_MAX_SIDE
// (nothing changes). If SDL cannot open the window the screen has no surface
// and keeps its old values.
void screen_set_mode(Screen* screen, int32_t width, int32_t height);
// True when screen is the screen and it has a window surface.
bool screen_is_open(const Screen* screen);
// Shows the image: one block copy into the window, then a flip or an update
// of the whole window; a window of another layout gets the converting
// present. Rejected: not the screen, no window, a null image or one without
// pixels, an image whose size differs from the screen's. When paced, a frame
// late for the display is dropped: nothing is written (the same for every
// present below).
void screen_present(Screen* screen, const Image* image);
// Shows the image by pointing the window surface at the image's pixels for
// the update, then putting the surface's own pixels back: nothing is copied
// and the surface's pixel memory is left as it was. Same rejections and the
// same converting fallback (which does write the surface) as screen_present.
void screen_present_swap(Screen* screen, Image* image);
// Converts the image to the window's format and blits it at the top-left
// corner, then updates the window. Sizes need not match: the top-left part
// common to both is shown and the rest of the window is left alone.
// Rejected: not the screen, no window, a null image or one without pixels,
// an image wider than SCREEN_MAX_SIDE, or SDL failing to convert.
void screen_present_convert(Screen* screen, const Image* image);
// Paces every later present to frames_per_second of real time (the real
// program: 60), dropping the frames late for a slower display; 0 shows every
// present at once (the default, for tests, benchmarks and the capture, which
// drive the frames themselves). The setting belongs to the
// module, not the record: it holds before the screen is created and after it
// is destroyed. Each call starts a new schedule. Rejected: a negative rate or
// one above FRAME_CLOCK_MAX_RATE (nothing changes).
void screen_set_frame_rate(int32_t frames_per_second);
// Frees the record, nulls *owner and forgets the window surface (the window
// itself stays until SDL shuts down). Rejected: a null address or *owner
// not the screen (nothing changes). Afterwards screen_create makes a new one.
void screen_destroy(Screen** owner);

// Generic operations, trivial for a singleton.
// An empty malloc'd text "" for the screen (the caller frees it); null for
// anything else or when memory runs out.
char* screen_to_text(const Screen* screen);
// Always null: there is nothing to read back.
Screen* screen_from_text(const char* text);
// 1 only when both arguments are the screen.
int screen_equal(const Screen* a, const Screen* b);
// The screen itself (not a new record: do not destroy it twice); null for
// anything else.
Screen* screen_copy(const Screen* screen);
