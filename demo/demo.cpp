/*
 * Holds the process-wide demo state and its life cycle: demo_main catches signals, start_up opens
 * the window, the frame, the keyboard and the optional sound, then load_contents reads the
 * pictures, the font, the scroller and the sound track. run_part_cycle loops the three parts until
 * a quit, and shut_down fades and releases. Each part ends every frame with present_frame and
 * poll_keys, which turn keys and caught signals into exit_request, ball_switch, calm_mode or
 * scroller speed changes. Every start-up failure goes through fail, which reports one line and
 * gives false.
 */
#include "demo/demo.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "demo/pixel_lanes.hpp"
#include "display/report.hpp"
#include "image/pnm.hpp"

uint8_t ball_switch = 1;
uint8_t calm_mode = 0;
uint8_t exit_request = 0;
Screen* screen = nullptr;
Image* frame = nullptr;
Keyboard* keyboard = nullptr;
AudioOutput* audio = nullptr;
Font* font = nullptr;
Image* logo = nullptr;
Image* cylinder = nullptr;
Image* strip = nullptr;
Scroller* scroller = nullptr;
void (*frame_hook)(void* context) = nullptr;
void* frame_hook_context = nullptr;
int quit_signals = 0;

namespace {

bool fail(const char* what, const char* detail)
{
    std::array<char, 512> line{};
    // Returns false so callers can end with return fail(...); the message is cut to 511
    // characters.
    std::snprintf(line.data(), line.size(), "qirodemo: %s: %s\n", what, detail);
    report_failure(line.data());
    return false;
}

// Every ball picture must load and be smaller than the frame in both
// directions (the parts place them at a remainder by frame size minus ball
// size). Checked once here so that no part meets a missing picture.
bool check_ball_pictures()
{
    for (const char* path : BALL_FILES) {
        Image* ball = load_picture(path);
        // load_picture has already reported the file.
        if (!ball) return false;
        bool fits = ball->width < SCREEN_WIDTH && ball->height < SCREEN_HEIGHT && ball->width > 0 &&
                    ball->height > 0;
        // Each picture is only measured and freed here; the parts load their own copies.
        image_destroy(&ball);
        if (!fits) return fail(path, "ball picture must be smaller than the 320 x 240 frame");
    }
    return true;
}

// A zeroed image of the size, or null when memory runs out.
Image* new_image(int32_t width, int32_t height)
{
    Image* image = image_new();
    if (image) image_resize(image, width, height);
    // A resize that leaves any other size counts as out of memory.
    if (image && (image->width != width || image->height != height)) image_destroy(&image);
    return image;
}

}  // namespace

Image* load_picture(const char* path)
{
    Image* image = image_load(path);
    if (!image) fail(path, "missing or not a readable PNM picture");
    return image;
}

Image* load_ball(const char* path)
{
    Image* ball = load_picture(path);
    if (!ball) std::exit(2);
    return ball;
}

bool start_up()
{
    screen = screen_create();
    if (screen) screen_set_mode(screen, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!screen || !screen_is_open(screen))
        return fail("display", "cannot open a 320 x 240 window");

    // Sized from the screen as opened, so the parts follow its width and height.
    frame = new_image(screen->width, screen->height);
    if (!frame) return fail("frame", "out of memory");

    keyboard = keyboard_create();
    if (!keyboard) return fail("keyboard", "out of memory");

    audio = audio_output_open();
    if (!audio)
        std::fprintf(stderr, "qirodemo: no sound device could be opened; running silently\n");

    return load_contents();
}

bool load_contents()
{
    if (!frame) return fail("frame", "no frame to draw into");
    font = font_new();
    if (!font) return fail("font", "out of memory");
    font->glyph_width = 8;
    font->glyph_height = 8;
    font->glyphs = load_picture(FONT_FILE);
    if (!font->glyphs) return false;

    logo = load_picture(LOGO_FILE);
    if (!logo) return false;
    cylinder = load_picture(CYLINDER_FILE);
    if (!cylinder) return false;
    if (!check_ball_pictures()) return false;

    strip = new_image(frame->width, 8);
    if (!strip) return fail("strip", "out of memory");

    scroller = scroller_new();
    if (!scroller) return fail("scroller", "out of memory");
    scroller_set_text(scroller, scroll_text, font, strip);

    return load_sound_track();
}

void shut_down()
{
    // Comes before any release, because the fade still draws into frame and presents on screen.
    fade_out();
    font_destroy(&font);
    image_destroy(&frame);
    scroller_destroy(&scroller);
    keyboard_destroy(&keyboard);
    screen_destroy(&screen);
    audio_output_close(&audio);
}

void run_part_cycle()
{
    for (;;) {
        balls_part();
        if (exit_request & EXIT_QUIT) break;
        // Cleared after every part, so a Space that ended one part does not end the next one at
        // once.
        exit_request = 0;
        ball_scroller_part();
        if (exit_request & EXIT_QUIT) break;
        exit_request = 0;
        logo_part();
        if (exit_request & EXIT_QUIT) break;
        exit_request = 0;
    }
}

int demo_main()
{
    // Before the window: SDL then leaves these signals to us.
    keyboard_catch_signals();
    if (!start_up()) {
        // Start-up can fail after the sound device was opened, so it is closed before returning
        // status 2.
        audio_output_close(&audio);
        return 2;
    }
    run_part_cycle();
    shut_down();
    return quit_status();
}

int quit_status()
{
    int number = keyboard_signal();
    return number != 0 ? 128 + number : 1;
}

void handle_key(int8_t key)
{
    switch (key) {
        case 27:  // Escape
        case 'Q':
        case 'q':
            exit_request = EXIT_QUIT;
            break;
        case ' ':
            exit_request = EXIT_NEXT_PART;
            break;
        case '3':
        case '6':
        case '7':
            ball_switch = ball_switch ? 0 : 1;
            break;
        case 'u':
            if (scroller) scroller->speed = 0;
            break;
        case 'i':
            if (scroller) scroller->speed = 1;
            break;
        case 'o':
            if (scroller) scroller->speed = 2;
            break;
        case 'p':
            if (scroller) scroller->speed = 4;
            break;
        case 'c':
            calm_mode = calm_mode ? 0 : 1;
            break;
        default:
            break;
    }
}

IMAGE_PIXEL_LOOP void darken(Image* image, uint8_t step)
{
    if (!image || !image->pixels) {
        image_error();
        return;
    }
    // Per channel: subtract and stop at 0; the top byte goes to 0.
    PixelLaneBytes steps;
    // The per-channel steps are built once and then applied over all width × height pixels.
    darken_steps(steps, step);
    darken_span(image->pixels, size_t(image->width) * size_t(image->height), steps, step);
}

void fade_out()
{
    // One more signal asks to end now, not in a second.
    for (int i = 0; i < 64 && keyboard_signal_count() <= quit_signals; ++i) {
        // 64 steps of 4 take off 256, which is enough to bring any channel of 255 to 0.
        darken(frame, 4);
        screen_present(screen, frame);
    }
}

void present_frame()
{
    screen_present(screen, frame);
    // The hook sees the frame that was just shown, before the keys are polled.
    if (frame_hook) frame_hook(frame_hook_context);
}

bool poll_keys()
{
    if (keyboard) {
        keyboard_poll(keyboard);
        handle_key(keyboard->keys[0]);
        // Cleared so that the byte is not dispatched again on the next poll unless it is set anew.
        keyboard->keys[0] = 0;
    }
    if (keyboard_signal() != 0) exit_request = EXIT_QUIT;
    // Records how many signals had come when the quit was decided; fade_out stops early once the
    // count grows past it.
    if (exit_request & EXIT_QUIT) quit_signals = keyboard_signal_count();
    // Both quit and next-part stop the running part; run_part_cycle tells them apart.
    return exit_request != 0;
}
