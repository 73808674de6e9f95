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
// decides. Anything but the keyboard is ignored.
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
