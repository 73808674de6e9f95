#pragma once
// The demo: process-wide state, start-up and shutdown, the key table, the
// frame tail shared by the parts, the three parts and the sound track.
// Everything here runs on the main thread; only the audio output's callback
// runs on the sound device's thread.
#include <array>
#include <cstdint>

#include "demo/tables.hpp"
#include "display/keyboard.hpp"
#include "display/screen.hpp"
#include "image/image.hpp"
#include "raster/raster.hpp"
#include "sound/audio_output.hpp"
#include "sound/sample.hpp"
#include "text/font.hpp"
#include "text/scroller.hpp"

// ---- Driver state -------------------------------------------------------------
inline constexpr int32_t SCREEN_WIDTH = 320;
inline constexpr int32_t SCREEN_HEIGHT = 240;

// The real program's pace: the part lengths, the sound events and the fade are
// all counted in frames of this rate.
inline constexpr int32_t FRAMES_PER_SECOND = 60;

// Frame counts of the parts.
inline constexpr int32_t BALLS_FRAMES = 1500;
inline constexpr int32_t BALL_SCROLLER_FRAMES = 1500;
inline constexpr int32_t LOGO_FRAMES = 251;

// exit_request values: 0 none, 1 quit, 2 leave this part for the next one.
inline constexpr uint8_t EXIT_QUIT = 1;
inline constexpr uint8_t EXIT_NEXT_PART = 2;

extern uint8_t ball_switch;  // balls part: sprites frozen and hidden while 0
// Calm mode (0 off, the default; 1 on): the logo part's colours turn and its
// logo drifts slowly, the sound's trace keeps one colour, and the ball
// scroller's balls are smaller, so that the pictures flash less. It draws the
// same random numbers as without it, so the balls part's pictures and the
// sound stay the same.
extern uint8_t calm_mode;
extern uint8_t exit_request;
extern Screen* screen;
extern Image* frame;        // screen-sized; every part draws into it
extern Keyboard* keyboard;  // null: no keyboard device, no key is read (a capture)
extern AudioOutput* audio;  // null when no sound device could be opened
extern Font* font;
extern Image* logo;
extern Image* cylinder;
extern Image* strip;  // frame width × 8, the scroller's target
extern Scroller* scroller;

// The built-in scroll text: 1538 upper-case characters.
inline constexpr int32_t SCROLL_TEXT_LENGTH = 1538;
extern const char scroll_text[SCROLL_TEXT_LENGTH + 1];

// Creates every long-lived object in order. A missing or unreadable data file,
// a window that cannot be opened or an unusable picture prints one line on
// standard error and gives false; the caller then exits with status 2. No
// sound device is not fatal: the demo runs silently (one line on stderr).
bool start_up();
// The start-up's own work once the window, the frame, the keyboard and the
// sound device are there (or not): the font, the logo, the cylinder, the
// check of the ball pictures, the strip, the scroller and the sound track.
// Needs only the frame; a program without a window (a capture) calls it
// after making the frame itself. False after one line on standard error.
bool load_contents();
// Fades to black, then releases the font, the frame, the scroller, the
// keyboard, the screen and the sound device, in that order. The rest of the
// contents (the logo, the cylinder, the strip, the sounds) stay until the
// process ends.
void shut_down();
// Balls part, ball scroller part, logo part, again and again, until a part
// ends on a quit request; exit_request is then 1.
void run_part_cycle();
// The whole program: catching the ending signals, start-up, the endless
// cycle of parts until a quit key or an ending signal, shutdown. Returns the
// process exit status: that of quit_status, or 2 when start-up failed.
int demo_main();
// The status after a quit: 1 after a quit key, 128 + the signal's number
// after an ending signal (SIGINT, SIGTERM, SIGHUP: 130, 143, 129), the
// shells' convention for a program ended by a signal. The first signal counts.
int quit_status();

// Reads a picture the demo needs: null after one line on standard error
// naming the file.
Image* load_picture(const char* path);
// Reads a ball picture when a part begins. They were all checked at start-up;
// should one have gone since, the demo cannot go on and exits with status 2
// after naming the file.
Image* load_ball(const char* path);

// Acts on one key byte (the low byte of an SDL key symbol): Escape, "Q", "q"
// quit; Space moves to the next part; "3", "6", "7" toggle ball_switch;
// "u", "i", "o", "p" set the scroller speed to 0, 1, 2, 4; "c" toggles
// calm_mode. Others are ignored.
void handle_key(int8_t key);

// The keys as every help text lists them (the README, the installed command's
// --help, its manual page, the web page and its key filter): the names shown,
// the key bytes handle_key acts on, and what they do. A test holds each of
// those texts, and handle_key, to this table.
struct KeyHelp {
    const char* names;
    const char* bytes;
    const char* action;
};
inline constexpr KeyHelp KEY_HELP[] = {
    {"Escape, Q, q", "\x1bQq", "fade to black and quit"},
    {"Space", " ", "next part"},
    {"3, 6, 7", "367", "freeze and hide the bouncing balls"},
    {"u, i, o, p", "uiop", "scroller speed 0, 1, 2, 4 pixels per frame"},
    {"c", "c", "calm mode on or off: the logo part and the ball scroller flash less"},
};
// 64 times: darken the frame by 4 and present it. Ends black, unless an
// ending signal comes after the quit was decided: the fade then stops at once.
void fade_out();
// Ending signals caught when the quit was decided (set by poll_keys).
extern int quit_signals;
// Subtracts step from each colour channel of every pixel, stopping at 0; the
// top byte is cleared. A null image is reported ("IMG error\n").
void darken(Image* image, uint8_t step);

// The frame tail, in two halves because the logo part draws between them.
// Each part calls sound_step at its own place in its frame (the balls after
// the keys, the ball scroller before them, the logo first of all): sound_step
// draws random numbers from the same sequence as the parts' drawing, so its
// place fixes every later frame's picture and sample event, and a part left
// by a key skips what comes after the keys. The places are the parts' own.
// present_frame shows the frame; poll_keys polls the keyboard (when there is
// one), dispatches and clears the key byte, and says whether the running part
// must stop. A caught ending signal quits as Escape does.
void present_frame();
bool poll_keys();
// Called right after every present of a part, when set, with
// frame_hook_context; tests use it to look at the frame and to press keys at
// a chosen frame, and the capture to record each frame.
extern void (*frame_hook)(void* context);
extern void* frame_hook_context;

// ---- Balls part ---------------------------------------------------------------
struct Sprite {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t dx;
    int32_t dy;
    Image* image;  // owned while the part runs; 0 pixels are transparent
};
inline constexpr int32_t SPRITE_COUNT = 16;
extern std::array<Sprite, SPRITE_COUNT> sprites;  // index 0 is in front
extern Raster background_bars;                    // 240 colours, shared with the ball scroller

// The part, and its pieces: start loads the sprites, draw makes one frame
// (everything before the frame tail), end releases the sprites.
void balls_part();
void balls_start();
void balls_draw();
void balls_end();
// Drops one random colour at a random index of background_bars.
void drop_background_colour();
bool sprites_overlap(const Sprite& a, const Sprite& b);
void shuffle_sprites();
void move_and_draw_sprites();

// ---- Ball scroller part -------------------------------------------------------
inline constexpr int32_t BALL_SIZE_COUNT = 64;
extern std::array<Image*, BALL_SIZE_COUNT> ball_sizes;  // entry n is (2n + 2) square
extern Image* colour_strip;
extern Raster text_bars;  // 96 fixed colours

// Wave parameters; the phases carry over from run to run.
extern int32_t phase_x, frequency_x, amplitude_x;
extern int32_t phase_y, frequency_y, amplitude_y;
extern int32_t phase_s, frequency_s, amplitude_s;
extern int32_t column_step, row_step, strip_width, strip_height;
// Calm mode's balls: each size index taken times BALL_CALM_SIZE_NUMERATOR /
// BALL_CALM_SIZE_DENOMINATOR (rounded down), about three quarters of the
// width. A letter's ends move a column a frame, and with smaller balls less
// of the picture changes at once.
inline constexpr int32_t BALL_CALM_SIZE_NUMERATOR = 3;
inline constexpr int32_t BALL_CALM_SIZE_DENOMINATOR = 4;

void ball_scroller_part();
void ball_scroller_start();  // scales the 64 ball sizes, makes colour_strip
void ball_scroller_draw();   // one frame before its present
void ball_scroller_end();
void draw_text_balls();

// ---- Logo part ----------------------------------------------------------------
extern int32_t logo_colour_index;
// Calm mode's logo: the wheel's colour turning LOGO_CALM_FRAMES_PER_COLOUR
// times slower (logo_calm_turn counts its frames, 0 to 24 times that, and
// carries over like the colour index), the logo's place moving one pixel a
// frame towards the place drawn at random (logo_calm_x, logo_calm_y), and
// the trace in LOGO_CALM_TRACE_COLOUR.
inline constexpr int32_t LOGO_CALM_FRAMES_PER_COLOUR = 8;
inline constexpr uint32_t LOGO_CALM_TRACE_COLOUR = 0xC0C0C0;
extern int32_t logo_calm_turn;
extern int32_t logo_calm_x, logo_calm_y;

void logo_part();
void logo_start();  // nothing to prepare: the logo is recoloured as it is blended
void logo_draw();   // one frame before its present, without the trace
void logo_end();
// Draws the trace of sample into the frame, one point per column starting at
// the audio output's play position; a null sample draws one green point in
// the middle.
void draw_scope(const Sample* sample);

// ---- Sound track --------------------------------------------------------------
inline constexpr int32_t SLOT_COUNT = 7;
inline constexpr int32_t MASTER_LENGTH = SOUND_RATE;    // one second
extern Sample* master;                                  // one second, played in a loop
extern std::array<Sample*, SAMPLE_FILE_COUNT> samples;  // the loaded sounds
extern std::array<Sample*, SLOT_COUNT> slots;           // references into samples

// Creates the master and loads every sound file, each padded to the next
// whole second above its length. False (after one line on stderr) when a file
// cannot be read.
bool load_sound_track();
// Extends a sound to the next whole second above its length (a sound of
// exactly one second gains a silent second).
void pad_to_whole_seconds(Sample* sound);
// master = (master + every filled slot) >> 3, over the master's length,
// under the audio lock.
void mix_master();
// Once a frame: maybe trigger a sample, and keep the play queue topped up.
void sound_step();
// On about one call in 511: put a random sample into a random slot and remix
// the master as (master + all filled slots) >> 3.
void trigger_sample();
