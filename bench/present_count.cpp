// Counts the frames a program shows: loaded into it (LD_PRELOAD), it passes
// SDL_Flip, SDL_UpdateRect and SDL_UpdateRects on to SDL and adds one, for
// each call from the program (not SDL's calls of its own from within one),
// to a 64-bit count in the file named by QIRO_PRESENT_COUNT (8 bytes, made
// by the caller), which window_cpu.sh reads while the program runs.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

uint64_t* open_count()
{
    const char* path = std::getenv("QIRO_PRESENT_COUNT");
    if (path == nullptr) {
        return nullptr;
    }
    const int file = open(path, O_RDWR);
    if (file < 0) {
        return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file);
    return memory == MAP_FAILED ? nullptr : static_cast<uint64_t*>(memory);
}

uint64_t* const count = open_count();
thread_local int depth = 0;

// Counts a call unless it is made from within another.
struct Call {
    Call()
    {
        if (depth++ == 0 && count != nullptr) {
            __atomic_add_fetch(count, 1, __ATOMIC_RELAXED);
        }
    }
    ~Call() { --depth; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
};

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int SDL_Flip(SDL_Surface* screen)
{
    static const auto real = next<int (*)(SDL_Surface*)>("SDL_Flip");
    const Call call;
    return real(screen);
}

void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    static const auto real =
        next<void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32)>("SDL_UpdateRect");
    const Call call;
    real(screen, x, y, w, h);
}

void SDL_UpdateRects(SDL_Surface* screen, int count_of_rects, SDL_Rect* rects)
{
    static const auto real = next<void (*)(SDL_Surface*, int, SDL_Rect*)>("SDL_UpdateRects");
    const Call call;
    real(screen, count_of_rects, rects);
}
}
