#include "sound/audio_output.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t BITS = 16;
constexpr Uint16 FRAMES_PER_BUFFER = 4096;

// The fields both threads touch, always accessed whole. A standard library
// without std::atomic_ref (Emscripten's, for the browser, where the callback
// runs on the page's one thread) gets the compiler's atomic built-ins.
#if defined(__cpp_lib_atomic_ref)
template <typename T>
T load_relaxed(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <typename T>
void store_relaxed(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}
#else
template <typename T>
T load_relaxed(const T& field)
{
    return __atomic_load_n(&field, __ATOMIC_RELAXED);
}
template <typename T>
void store_relaxed(T& field, T value)
{
    __atomic_store_n(&field, value, __ATOMIC_RELAXED);
}
#endif

int32_t load_position(const AudioOutput* out)
{
    return load_relaxed(out->position);
}
void store_position(AudioOutput* out, int32_t value)
{
    store_relaxed(out->position, value);
}
uint8_t load_mute(const AudioOutput* out)
{
    return load_relaxed(out->mute);
}

// Writes frames [first, last) of buffer as silence.
void zero_frames(uint8_t* buffer, int first, int last)
{
    if (last > first) std::memset(buffer + 2 * first, 0, static_cast<size_t>(last - first) * 2);
}

// Plays the queue into frames of buffer; the caller holds the audio lock
// (SDL does, around the callback). Returns the new position.
int32_t play_locked(SampleList* queue, int32_t position, uint8_t* buffer, int frames)
{
    Sample* head = queue->entries[0];
    int f = 0;
    while (f < frames) {
        const int32_t count = head->count;
        if (position >= 0 && position < count) {
            // A run of values that lie inside the head.
            const int32_t run = std::min(frames - f, count - position);
            const int32_t* v = head->values + position;
            uint8_t* b = buffer + 2 * f;
            for (int32_t i = 0; i < run; ++i) {
                b[2 * i] = static_cast<uint8_t>(v[i] & 0xFF);
                b[2 * i + 1] = static_cast<uint8_t>((v[i] >> 8) & 0xFF);
            }
            position += run;
            f += run;
        } else {
            // A position outside the head's values plays as 0.
            buffer[2 * f] = 0;
            buffer[2 * f + 1] = 0;
            ++f;
            position = position < count ? position + 1 : count;
        }
        if (position >= count) {
            sample_list_remove(queue, 0);
            position = 0;
            if (queue->count <= 0) {
                zero_frames(buffer, f, frames);
                break;
            }
            head = queue->entries[0];
            if (!head) {
                // A missing head plays as silence, as at the start of a call.
                zero_frames(buffer, f, frames);
                break;
            }
        }
    }
    return position;
}

// The output that owns the sound device, if any; offline outputs have none
// and their calls take no lock.
AudioOutput* device_output = nullptr;

void lock(const AudioOutput* out)
{
    if (out == device_output) SDL_LockAudio();
}

void unlock(const AudioOutput* out)
{
    if (out == device_output) SDL_UnlockAudio();
}

// A record with the device's format and an empty play queue (null when
// memory for the record runs out; a missing queue is made by the first
// queue call).
AudioOutput* new_output()
{
    auto* out = static_cast<AudioOutput*>(std::calloc(1, sizeof(AudioOutput)));
    if (!out) return nullptr;
    out->rate = SOUND_RATE;
    out->bits = BITS;
    out->sign = 's';
    out->byte_order = 'l';
    out->mute = 0;
    out->queue = sample_list_new();
    return out;
}

}  // namespace

void audio_output_error()
{
}

AudioOutput* audio_output_open()
{
    if (SDL_Init(SDL_INIT_EVERYTHING) != 0) {
        audio_output_error();
        return nullptr;
    }
    // The record is complete before the device exists: the library's audio
    // thread may call the callback as soon as SDL_OpenAudio has started it
    // (sdl12-compat keeps the 1.2 pause state outside any lock), so nothing
    // the callback reads is written unlocked after this point.
    AudioOutput* out = new_output();
    if (!out) {
        audio_output_error();
        return nullptr;
    }
    SDL_AudioSpec desired{};
    desired.freq = SOUND_RATE;
    desired.format = AUDIO_S16LSB;
    desired.channels = 1;
    desired.samples = FRAMES_PER_BUFFER;
    desired.callback = audio_output_fill;
    desired.userdata = out;
    if (SDL_OpenAudio(&desired, nullptr) < 0) {
        sample_list_destroy(&out->queue);
        std::free(out);
        audio_output_error();
        return nullptr;
    }
    device_output = out;
    SDL_PauseAudio(0);
    return out;
}

AudioOutput* audio_output_open_offline()
{
    AudioOutput* out = new_output();
    if (!out || !out->queue) {
        if (out) std::free(out);
        audio_output_error();
        return nullptr;
    }
    return out;
}

void audio_output_close(AudioOutput** owner)
{
    if (!owner || !*owner) return audio_output_error();
    AudioOutput* out = *owner;
    if (out == device_output) {
        // Pause, then take and release the audio lock: a callback that was
        // still running has finished, and no new one starts. The device is
        // closed outside the lock, since closing destroys the lock itself
        // (destroying it while held is undefined, and the lock is gone before
        // an unlock). Closing also waits for the audio thread to end.
        SDL_PauseAudio(1);
        SDL_LockAudio();
        SDL_UnlockAudio();
        SDL_CloseAudio();
        device_output = nullptr;
    }
    sample_list_destroy(&out->queue);
    std::free(out);
    *owner = nullptr;
}

void audio_output_queue(AudioOutput* output, Sample* sample)
{
    if (!output || !sample) return audio_output_error();
    lock(output);
    if (!output->queue) output->queue = sample_list_new();
    sample_list_append(output->queue, sample);
    unlock(output);
}

void audio_output_fill(void* userdata, uint8_t* buffer, int len)
{
    auto* out = static_cast<AudioOutput*>(userdata);
    if (!out || !buffer || len <= 0) return;
    SampleList* queue = out->queue;
    if (!queue || queue->count <= 0 || load_mute(out) != 0 || !queue->entries[0]) {
        std::memset(buffer, 0, static_cast<size_t>(len));
        return;
    }
    const int32_t position = play_locked(queue, load_position(out), buffer, len / 2);
    store_position(out, position);
}

int32_t audio_output_position(const AudioOutput* output)
{
    if (!output) {
        audio_output_error();
        return 0;
    }
    return load_position(output);
}

int32_t audio_output_queue_count(const AudioOutput* output)
{
    if (!output) {
        audio_output_error();
        return 0;
    }
    lock(output);
    const int32_t count = output->queue ? output->queue->count : 0;
    unlock(output);
    return count;
}

void audio_output_set_mute(AudioOutput* output, uint8_t mute)
{
    if (!output) return audio_output_error();
    store_relaxed(output->mute, mute);
}

char* audio_output_to_text(const AudioOutput* output)
{
    if (!output) {
        audio_output_error();
        return nullptr;
    }
    return static_cast<char*>(std::calloc(1, 1));
}

AudioOutput* audio_output_from_text(const char* text)
{
    if (!text) audio_output_error();
    return nullptr;
}

int audio_output_equal(const AudioOutput* a, const AudioOutput* b)
{
    if (!a || !b) {
        audio_output_error();
        return 0;
    }
    return 1;
}

AudioOutput* audio_output_copy(const AudioOutput* output)
{
    if (!output) audio_output_error();
    return nullptr;
}

void audio_output_lock(AudioOutput* output)
{
    if (!output) return audio_output_error();
    lock(output);
}

void audio_output_unlock(AudioOutput* output)
{
    if (!output) return audio_output_error();
    unlock(output);
}
