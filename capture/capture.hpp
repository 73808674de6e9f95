#pragma once
// The demo recorded to a video file. The capture runs the demo's start-up
// without a window or a sound device, then the parts frame by frame at 60
// frames a second of video time. After every present it takes the frame and
// exactly the sound a device would have played during that frame (735 values
// at 44,100 a second, pulled through the audio output's own callback, so the
// play queue, the play position and the logo part's trace behave as when the
// demo plays), and hands both to the ffmpeg program through two pipes;
// ffmpeg enlarges the pictures by a whole factor, nearest-pixel.
//
// The demo's globals are set up here as the start-up would set them: frame,
// keyboard (none: the demo reads no keys) and audio (an output with a play
// queue but no device). Everything runs on the main thread.
#include <cstdint>

#include "demo/demo.hpp"
#include "image/image.hpp"
#include "sound/audio_output.hpp"

// The video's pace and the sound's rate: the demo's frames and the audio
// output's values, a second.
inline constexpr int32_t CAPTURE_FRAME_RATE = FRAMES_PER_SECOND;
inline constexpr int32_t CAPTURE_SOUND_RATE = SOUND_RATE;
inline constexpr int32_t CAPTURE_VALUES_PER_FRAME = CAPTURE_SOUND_RATE / CAPTURE_FRAME_RATE;  // 735
inline constexpr int32_t CAPTURE_CYCLE_FRAMES = BALLS_FRAMES + BALL_SCROLLER_FRAMES + LOGO_FRAMES;
inline constexpr int32_t CAPTURE_DEFAULT_SCALE = 3;
inline constexpr int32_t CAPTURE_MAX_SCALE = 16;

// What the output file holds, chosen by the ending of its name.
enum CaptureContainer : int32_t {
    CAPTURE_UNKNOWN = 0,
    CAPTURE_WEBM,  // VP9 and Opus (48,000 a second: Opus takes no other rate)
    CAPTURE_MP4,   // H.264 and AAC
    CAPTURE_MKV,   // FFV1 and FLAC, both lossless
};

// The command line: qirodemo-capture [--scale N] OUTPUT [FRAMES].
struct Capture {
    const char* output;  // not owned: points into argv
    int32_t frames;      // > 0
    int32_t scale;       // 1 .. CAPTURE_MAX_SCALE
    int32_t container;   // a CaptureContainer other than CAPTURE_UNKNOWN
    bool help;           // --help or -h was given: print the usage, capture nothing
};

// The container for a file name's ending (.webm, .mp4, .mkv, in any case);
// CAPTURE_UNKNOWN for anything else or a null name.
CaptureContainer capture_container(const char* path);
// A whole number of plain digits from 1 to limit into value; anything else
// (a sign, spaces, a fraction, an overflow, a null text) gives false.
bool capture_parse_count(const char* text, int32_t limit, int32_t* value);
// Reads the arguments (argv[0] is the program) into capture. On bad input
// prints one line on standard error naming the problem and gives false.
bool capture_parse(Capture* capture, int argc, char** argv);
// Sets up the demo without devices: the frame, no keyboard, an output
// without a device (audio_output_open_offline), then load_contents. False after one line on
// standard error (a missing data file names the file).
bool capture_set_up();
// Releases what capture_set_up made (the demo's own contents stay loaded).
void capture_tear_down();
// Pulls one frame's sound, CAPTURE_VALUES_PER_FRAME values as signed 16-bit
// little-endian bytes (1470), through the output's callback.
void capture_pull_sound(uint8_t* bytes);

// The whole program: returns the process exit status. 0 after writing the
// file; 2 for bad input (arguments, a missing data file, an OUTPUT that
// cannot be written, no ffmpeg); 1 when ffmpeg fails or the capture is
// interrupted. No file is left behind on failure. ffmpeg's failures end the
// capture within seconds, with one line naming the cause (ffmpeg's own first
// error line, when it wrote one): it ended or stopped reading, it was killed,
// it stopped working after an error (as after a write to a full disk, when it
// waits for ever with its inputs open), or it stalled, taking no input and
// writing nothing for 10 s.
int capture_main(int argc, char** argv);
