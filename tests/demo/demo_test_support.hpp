#pragma once
// Drives the demo in-process on SDL's dummy drivers: every test program
// starts the demo once, and a test runs a part with a per-frame script that
// looks at the frame and presses keys.
#include <SDL.h>

#include <functional>

#include "demo/demo.hpp"

// Queues a key-down event; the next poll of the frame tail sees it.
inline void key_down(int symbol)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLKey(symbol);
    SDL_PushEvent(&event);
}

inline void key_up(int symbol)
{
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = SDLKey(symbol);
    SDL_PushEvent(&event);
}

// Drains pending events so a test starts with an empty queue.
inline void drain_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

// Runs part with script called after each present with the frame number
// (0 for the first). Returns the number of frames the part presented.
int run_part(void (*part)(), std::function<void(int)> script);

// Runs part for exactly frames frames by pressing Space after the last one.
int run_frames(void (*part)(), int frames, std::function<void(int)> script = {});
