/*
 * Loads the sample files and mixes them into one master sound that the audio output plays in a
 * loop. load_sound_track must succeed before anything else here runs, since the other functions
 * use master unchecked. After that, each sound_step gives trigger_sample a small chance to put a
 * random sample into a random slot and remix the master, then keeps the output queue topped up
 * with the master.
 */
#include <cstdio>
#include <cstdlib>

#include "demo/demo.hpp"
#include "display/report.hpp"
#include "sound/sample_file.hpp"

Sample* master = nullptr;
std::array<Sample*, SAMPLE_FILE_COUNT> samples{};
std::array<Sample*, SLOT_COUNT> slots{};

void pad_to_whole_seconds(Sample* sound)
{
    // Rounds up to the next whole multiple of MASTER_LENGTH, even when the count already is one:
    // with MASTER_LENGTH 1000, a count of 2500 becomes 3000, and so does a count of 2000.
    sample_set_length(sound, (sound->count / MASTER_LENGTH + 1) * MASTER_LENGTH);
}

void mix_master()
{
    // The output is playing the master itself: rewrite it under the audio
    // lock so the callback sees either the old or the new mixture per buffer.
    audio_output_lock(audio);
    for (int32_t slot = SLOT_COUNT - 1; slot >= 0; --slot) sample_add(master, slots[size_t(slot)]);
    // Divides the summed slots by 8.
    sample_shift_right(master, 3);
    audio_output_unlock(audio);
}

bool load_sound_track()
{
    master = sample_new();
    if (!master) {
        report_failure("qirodemo: out of memory\n");
        return false;
    }
    sample_set_length(master, MASTER_LENGTH);
    for (int32_t i = SAMPLE_FILE_COUNT - 1; i >= 0; --i) {
        Sample* sound = sample_file_load_path(SAMPLE_FILES[size_t(i)]);
        if (!sound) {
            std::array<char, 512> line{};
            std::snprintf(line.data(), line.size(),
                          "qirodemo: %s: missing or not a readable sound file\n",
                          SAMPLE_FILES[size_t(i)]);
            report_failure(line.data());
            return false;
        }
        pad_to_whole_seconds(sound);
        samples[size_t(i)] = sound;
    }
    // The master's length was set before the loop, so a count other than MASTER_LENGTH is read as
    // that setting having failed for lack of memory.
    if (master->count != MASTER_LENGTH) {
        report_failure("qirodemo: out of memory\n");
        return false;
    }
    return true;
}

void trigger_sample()
{
    // Triggers on average once in 511 calls.
    if (rand() % 511 != 0) return;
    int32_t i = rand() % SAMPLE_FILE_COUNT;
    int32_t k = rand() % SLOT_COUNT;
    slots[size_t(k)] = samples[size_t(i)];
    mix_master();
}

void sound_step()
{
    trigger_sample();
    // Queues another copy of the master only while three or fewer are waiting, so the output never
    // runs dry and the queue does not grow.
    if (audio_output_queue_count(audio) <= 3) audio_output_queue(audio, master);
}
