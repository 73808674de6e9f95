#pragma once
// Shared between the screen and the keyboard; not for other modules.

// True while a screen record exists (created and not yet destroyed).
bool screen_exists();

struct SDL_Surface;
// For tests of present paths that SDL's headless driver does not offer (a
// window storing the bytes R, G, B, A): surface becomes the window surface,
// its layout examined as after a mode change to the screen's current size.
// The screen takes the surface: the next mode change or screen_destroy
// passes it to SDL_FreeSurface. Does nothing without a screen or a surface.
void screen_use_surface(SDL_Surface* surface);
