#pragma once
// The one key byte of the process, fed from SDL's event queue. The module
// keeps the single Keyboard record in a module-wide variable. It does not
// interpret keys; the caller reads keys[0] after each poll and may clear it.
// Rejected calls are silent.
#include <cstdint>
#include <type_traits>

struct Keyboard {
    int8_t* keys;  // owned buffer of KEYBOARD_BUFFER_SIZE bytes; keys[0] is the key byte
};
static_assert(std::is_trivially_copyable_v<Keyboard>);

inline constexpr int KEYBOARD_BUFFER_SIZE = 8;

// The keyboard, its key byte 0. A second call returns the same record. Null
// while no screen exists (create the screen first) or when memory runs out.
Keyboard* keyboard_create();
// Drains SDL's event queue: a key-down sets the key byte to the low byte of
// its key symbol (F2, symbol 283, gives 27), a key-up sets it to 0, every
// other event (the window's close button too) is dropped. The last key event
// decides. F11 and Alt+Enter also switch the desktop's window to fullscreen
// and back (their key byte is set as for any key). Anything but the keyboard
// is ignored.
void keyboard_poll(Keyboard* keyboard);
// Frees the key buffer and the record and nulls *owner. A null address or a
// null *owner does nothing; a pointer that is not the keyboard is left alone.
void keyboard_destroy(Keyboard** owner);

// Generic operations, trivial for a singleton.
// An empty malloc'd text "" for any non-null keyboard (the caller frees it);
// null otherwise or when memory runs out.
char* keyboard_to_text(const Keyboard* keyboard);
// Always null: there is nothing to read back.
Keyboard* keyboard_from_text(const char* text);
// 1 when both are non-null and the same record, else 0.
int keyboard_equal(const Keyboard* a, const Keyboard* b);
// Always null: the keyboard cannot be copied.
Keyboard* keyboard_copy(const Keyboard* keyboard);

// ---- Ending signals -----------------------------------------------------------
// SIGINT (Ctrl+C), SIGTERM (kill, timeout, service managers) and SIGHUP (the
// terminal went away) ask the process to end. Left alone they end it at once;
// once SDL is up they become a quit event, which keyboard_poll drops with the
// window's close button. Caught here, they are counted instead, and the
// program reads them as a request to quit. Process-wide, like the keyboard.
// On Windows the console's Ctrl+C and Ctrl+Break count as SIGINT, and the
// closing of the console as SIGTERM.

// Installs the counting handler for the three signals. A signal the process
// was started with ignored (nohup's SIGHUP) stays ignored. Call it before the
// screen is created: SDL then leaves these signals alone. Called later, it
// replaces SDL's handlers. A second call does nothing. False when a handler
// could not be installed (the others stay installed).
bool keyboard_catch_signals();
// The number of the first ending signal caught, 0 while none was.
int keyboard_signal();
// How many ending signals have been caught.
int keyboard_signal_count();
// Puts back the handlers that were there before keyboard_catch_signals and
// forgets the signals caught. Does nothing when they are not caught.
void keyboard_release_signals();
