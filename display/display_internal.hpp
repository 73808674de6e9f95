#pragma once
// Shared between the screen and the keyboard, and with the platform's own
// half of the presents; not for other modules.
#include <cstdint>

struct SDL_Surface;

// True while a screen record exists (created and not yet destroyed).
bool screen_exists();
// Switches the window to fullscreen and back (F11, Alt+Enter) through
// display_toggle_fullscreen, and draws the presents into the surface it
// gives. Nothing without a window, or with a test's surface.
void screen_toggle_fullscreen();

// For tests of present paths that SDL's headless driver does not offer (a
// window storing the bytes R, G, B, A): surface becomes the window surface,
// its layout examined as after a mode change to the screen's current size.
// The screen takes the surface: the next mode change or screen_destroy
// passes it to SDL_FreeSurface (the surfaces display_set_video_mode gives
// stay the display's). Does nothing without a screen or a surface.
void screen_use_surface(SDL_Surface* surface);

// The platform's half of a present, one implementation per platform chosen
// by the build (the desktop's in display/native/, the browser's in
// display/web/, Windows' in display/windows/).
// A present begins: the browser page may time the presents from here.
void display_present_begins();
// Nanoseconds of a monotonic clock.
int64_t display_now();
// Returns when the present may go ahead, no earlier than `when` (a time of
// display_now): the desktop sleeps until then; the browser yields to the page
// until an animation frame at or after `when`, at least until the next one.
// Not called for a frame the clock drops.
void display_wait_until(int64_t when);
// When the frame just presented reached the display: the desktop's clock once
// the present has returned (after the refresh, where it waits for one), the
// browser's time of the animation frame it was drawn in.
int64_t display_frame_time();

// The platform's window, one implementation per platform chosen by the build
// (the desktop's in display/native/, the browser's in display/web/, Windows'
// in display/windows/). Opens the window for a width x height picture with
// the SDL_SetVideoMode flags and returns the surface the presents draw into,
// width x height, or null; the surface stays the display's (the caller does
// not free it). It is SDL's own window surface, or, where the window shows the
// picture in a larger surface (window_scale.hpp), a picture of the display's
// own that display_show copies or enlarges into the window.
SDL_Surface* display_set_video_mode(int32_t width, int32_t height, uint32_t flags);
// Makes the whole surface visible in the window: SDL_Flip when it is double
// buffered, otherwise an update of the whole of it (of the part that changed,
// where the surface is a picture of its own).
void display_show(SDL_Surface* surface, bool double_buffered);
// Switches the desktop's window to fullscreen and back (F11, Alt+Enter) and
// returns the surface to draw into from then on (the display's, as
// display_set_video_mode's), or null when nothing changed: in the browser,
// without a window, or when SDL could open neither.
SDL_Surface* display_toggle_fullscreen();

// The keyboard's count of the ending signals, fed by the platform's catching
// half (display/native/keyboard_signals.cpp, the desktop's and the
// browser's, and display/windows/): safe in a signal handler and on any
// thread. The first number counted is kept.
void keyboard_count_signal(int number);
// Forgets the signals counted so far.
void keyboard_forget_signals();
