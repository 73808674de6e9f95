// The browser's window: SDL's own canvas at the picture's size. The page
// enlarges it, and F11 stays the browser's.
#include <SDL.h>

#include "display/display_internal.hpp"

SDL_Surface* display_set_video_mode(int32_t width, int32_t height, uint32_t flags)
{
    return SDL_SetVideoMode(width, height, 0, flags);
}

void display_show(SDL_Surface* surface, bool double_buffered)
{
    if (double_buffered) {
        SDL_Flip(surface);
    } else {
        SDL_UpdateRect(surface, 0, 0, 0, 0);
    }
}

SDL_Surface* display_toggle_fullscreen()
{
    return nullptr;
}
