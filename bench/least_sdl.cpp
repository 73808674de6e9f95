// The least SDL 1.2 program that shows a moving 320 x 240 picture, the
// yardstick of window_cpu.sh: a window of the picture's size (or, given
// "fullscreen", the screen), the picture written into SDL's surface and the
// whole of it updated, 60 times a second, until SIGTERM or SIGINT. How large
// the window is shown is the runtime's business (sdl12-compat's
// SDL12COMPAT_WINDOW_SCALING, set by the caller).
#include <SDL.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

volatile std::sig_atomic_t stop = 0;

void on_signal(int)
{
    stop = 1;
}

int64_t now_ns()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool fullscreen = argc > 1 && std::strcmp(argv[1], "fullscreen") == 0;
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 2;
    }
    SDL_Surface* window =
        SDL_SetVideoMode(320, 240, 32, SDL_HWSURFACE | (fullscreen ? SDL_FULLSCREEN : 0));
    if (window == nullptr) {
        SDL_Quit();
        return 2;
    }
    SDL_WM_SetCaption("LEAST", "LEAST");
    constexpr int64_t FRAME_NS = 1000000000 / 60;
    int64_t due = now_ns();
    for (uint32_t frame = 0; stop == 0; ++frame) {
        if (SDL_LockSurface(window) == 0) {
            for (int y = 0; y < window->h; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(window->pixels) +
                                                        y * window->pitch);
                for (int x = 0; x < window->w; ++x) {
                    row[x] = ((static_cast<uint32_t>(x) + frame) & 0xFF) << 16 |
                             ((static_cast<uint32_t>(y) + frame) & 0xFF) << 8;
                }
            }
            SDL_UnlockSurface(window);
        }
        SDL_UpdateRect(window, 0, 0, 0, 0);
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        due += FRAME_NS;
        const int64_t wait = due - now_ns();
        if (wait > 0) {
            const timespec pause{static_cast<time_t>(wait / 1000000000),
                                 static_cast<long>(wait % 1000000000)};
            nanosleep(&pause, nullptr);
        } else {
            due = now_ns();
        }
    }
    SDL_Quit();
    return 0;
}
