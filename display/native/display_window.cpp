// The desktop's and the browser's window: SDL's own, at the picture's size
// (sdl12-compat scales it up where asked to).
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
