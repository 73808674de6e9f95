/*
 * Keeps the process's single keyboard record in instance, created only once a screen exists.
 * keyboard_poll drains SDL's events into the key byte keys[0], and only the record keyboard_create
 * returned is accepted by poll and destroy. The counts of ending signals live in atomics apart
 * from the record, so they work with or without a keyboard.
 */
#include "display/keyboard.hpp"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "display/display_internal.hpp"

namespace {

Keyboard* instance = nullptr;

// Every rejected call of this module ends here; it is deliberately silent.
void keyboard_error()
{
}

// Lets unique_ptr release calloc'd blocks, so a failed allocation frees the one that succeeded.
struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};

// Written by the platform's handler, on whichever thread the signal lands, and read by
// the main thread: lock-free atomics are safe in both places.
std::atomic<int> first_signal{0};
std::atomic<int> signal_count{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The window's own keys, which the display handles beside the key byte: F11
// and Alt+Enter switch between the window and fullscreen.
bool is_window_key(const SDL_keysym& key)
{
    return key.sym == SDLK_F11 || (key.sym == SDLK_RETURN && (key.mod & KMOD_ALT) != 0);
}

}  // namespace

void keyboard_count_signal(int number)
{
    int none = 0;
    // Succeeds only while the stored value is still 0, so later signals never overwrite the first
    // one's number.
    first_signal.compare_exchange_strong(none, number);
    signal_count.fetch_add(1);
}

void keyboard_forget_signals()
{
    first_signal.store(0);
    signal_count.store(0);
}

Keyboard* keyboard_create()
{
    if (!screen_exists()) {
        keyboard_error();
        return nullptr;
    }
    if (instance != nullptr) {
        return instance;
    }
    // Both blocks are allocated before instance is set, so a failure leaves no half-built record
    // behind.
    std::unique_ptr<Keyboard, FreeDeleter> keyboard(
        static_cast<Keyboard*>(std::calloc(1, sizeof(Keyboard))));
    std::unique_ptr<int8_t, FreeDeleter> keys(
        static_cast<int8_t*>(std::calloc(KEYBOARD_BUFFER_SIZE, sizeof(int8_t))));
    if (!keyboard || !keys) {
        keyboard_error();
        return nullptr;
    }
    keyboard->keys = keys.release();
    instance = keyboard.release();
    return instance;
}

void keyboard_poll(Keyboard* keyboard)
{
    if (keyboard == nullptr || keyboard != instance || keyboard->keys == nullptr) {
        keyboard_error();
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_KEYDOWN) {
            if (is_window_key(event.key.keysym)) {
                screen_toggle_fullscreen();
            }
            // Symbols above 127 wrap in the signed byte: symbol 200 is stored as -56.
            keyboard->keys[0] = static_cast<int8_t>(event.key.keysym.sym & 0xFF);
        } else if (event.type == SDL_KEYUP) {
            keyboard->keys[0] = 0;
        }
    }
}

void keyboard_destroy(Keyboard** owner)
{
    if (owner == nullptr || *owner == nullptr) {
        return;
    }
    // A foreign pointer is neither freed nor nulled.
    if (*owner != instance) {
        keyboard_error();
        return;
    }
    std::free((*owner)->keys);
    std::free(*owner);
    *owner = nullptr;
    // Cleared so that a later keyboard_create allocates a new record rather than returning the
    // freed one.
    instance = nullptr;
}

char* keyboard_to_text(const Keyboard* keyboard)
{
    if (keyboard == nullptr) {
        keyboard_error();
        return nullptr;
    }
    // One byte, just enough for the terminating zero of "".
    auto* text = static_cast<char*>(std::malloc(1));
    if (text == nullptr) {
        keyboard_error();
        return nullptr;
    }
    text[0] = '\0';
    return text;
}

Keyboard* keyboard_from_text(const char*)
{
    return nullptr;
}

int keyboard_equal(const Keyboard* a, const Keyboard* b)
{
    return a != nullptr && a == b ? 1 : 0;
}

Keyboard* keyboard_copy(const Keyboard*)
{
    return nullptr;
}

int keyboard_signal()
{
    return first_signal.load();
}

int keyboard_signal_count()
{
    return signal_count.load();
}
