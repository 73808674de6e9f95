#pragma once
// The sound device and its play queue: mono, signed 16-bit little-endian,
// SOUND_RATE (44,100) frames per second, device buffers of 4096 frames (8,192 bytes).
// The queue's Samples play one after another, each from its first value to
// its last, and each entry is dropped from the head once its last value has
// been sent. The output does not mix; it sends the low 16 bits of every value
// (no clipping: 40000 sounds as -25536). The queued Samples are not owned.
//
// Threads: the main thread opens, queues, reads and closes; SDL's audio
// thread runs audio_output_fill, and SDL holds its audio lock
// (SDL_LockAudio) around every such call.
//  - The play queue is changed only under that lock: audio_output_queue
//    appends under it, the callback removes the head inside it.
//  - position and mute are read and written whole, through relaxed atomic
//    accesses, on both sides; audio_output_position needs no lock.
//  - audio_output_queue_count takes the audio lock for one read, so it waits
//    at most for one callback pass.
//  - A queued Sample's values may be rewritten while it plays only under
//    SDL_LockAudio; its storage must not be replaced while it is queued.
//
// All failures are silent: nothing is printed.
#include <cstdint>
#include <type_traits>

#include "sound/sample.hpp"
#include "sound/sample_list.hpp"

// Values a second the output plays: the rate every sound is made for (the
// generated sounds, the demo's one-second loop, the capture's sound).
inline constexpr int32_t SOUND_RATE = 44100;

struct AudioOutput {
    int32_t rate;       // SOUND_RATE
    int32_t bits;       // 16
    int32_t position;   // next value of the head to play; accessed atomically
    SampleList* queue;  // owned list; the Samples in it are not owned
    char sign;          // 's'
    char byte_order;    // 'l'
    uint8_t mute;       // 1: the callback sends silence, the queue stands still
};
static_assert(std::is_trivially_copyable_v<AudioOutput>);

// Silent error hook, called at every rejected call.
void audio_output_error();

// Initialises every SDL subsystem, opens the sound device with
// audio_output_fill as its callback and starts playing (an empty queue
// sounds silence). Null when SDL_Init or SDL_OpenAudio fails or memory runs
// out; nothing is printed.
AudioOutput* audio_output_open();
// An output like audio_output_open's, with an empty play queue, but without
// a device and without touching SDL: nothing plays it, and the caller pulls
// its values through audio_output_fill (a recording made faster than real
// time). Everything runs on the caller's thread, so no call on it takes the
// audio lock. audio_output_close frees it. Null when memory runs out.
AudioOutput* audio_output_open_offline();
// Pauses the device, waits on the audio lock for a callback still running,
// closes the device (outside the lock, which closing destroys), frees the
// queue (not its Samples) and the record, and nulls *owner; an offline output
// has no device to close. A null address or a null *owner does nothing.
void audio_output_close(AudioOutput** owner);
// Appends sample to the play queue under the audio lock, creating the queue
// when there is none. The same Sample may be queued many times; each entry
// plays it once from value 0. A null output or null sample does nothing.
void audio_output_queue(AudioOutput* output, Sample* sample);
// The SDL callback; userdata is the AudioOutput, len the buffer's length in
// bytes. Writes len / 2 frames: each value's low byte, then bits 15..8,
// advancing position and dropping the head at its end; the next Sample
// continues in the same buffer. Every whole frame it has no value for is
// written as 0 (empty queue, queue run dry, mute, null head), so the buffer
// is silent wherever nothing plays whether or not the library pre-filled it.
// An odd last byte is never part of a frame and is left as handed over.
// With mute at 1 the whole buffer is zeroed and the queue and position stay.
// Nothing happens for a null output or buffer, or len <= 0. Allocates
// nothing, prints nothing, takes no lock of its own.
void audio_output_fill(void* userdata, uint8_t* buffer, int len);
// The play position (index in the head Sample of the next value), read whole
// without a lock from any thread; 0 for a null output.
int32_t audio_output_position(const AudioOutput* output);
// The play queue's count, read under the audio lock; 0 for a null output or
// a missing queue.
int32_t audio_output_queue_count(const AudioOutput* output);
// Sets the mute flag (0 or 1) atomically; safe while the device plays.
void audio_output_set_mute(AudioOutput* output, uint8_t mute);

// Generic operations, trivial here: an empty text (caller frees) for any
// output and null for a null one; reading text yields null; equality is 1
// whenever both are non-null; a copy yields null.
char* audio_output_to_text(const AudioOutput* output);
AudioOutput* audio_output_from_text(const char* text);
int audio_output_equal(const AudioOutput* a, const AudioOutput* b);
AudioOutput* audio_output_copy(const AudioOutput* output);

// Take and release the library's audio lock, which the callback holds while
// it runs: a caller that rewrites the values of a queued Sample does so
// between the two, and the callback then waits at most for that pass. A null
// or offline output (no device) does nothing.
void audio_output_lock(AudioOutput* output);
void audio_output_unlock(AudioOutput* output);
