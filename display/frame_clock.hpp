#pragma once
// The schedule that keeps the frames at a given number a second of real
// time, on fast displays and slow ones. The clock only does the arithmetic:
// when a frame is ready the caller reads the time and asks the clock for its
// plan; the clock either drops the frame (it is late for the display, so the
// caller goes on with the next one at once) or says when its present may go
// ahead. The caller then waits until then (or longer, for an animation
// frame), presents (perhaps waiting for the display's refresh) and tells the
// clock when the frame reached the display and when the present returned.
// Times are nanoseconds of a monotonic clock; nothing here reads a clock or
// sleeps, so the schedule can be tested against any display, fast or slow,
// with or without vsync.
//
// Frames are due on absolute deadlines 1/rate apart, counted from the first
// frame: a frame that is a little late takes nothing from the ones after it,
// so no drift builds up, and no second ever holds more frames than the rate.
// A present may go ahead up to `lead` before its deadline, so that on a
// display with vsync it still meets the refresh meant for it however the
// refreshes and the deadlines line up.
//
// A display slower than the rate (30, 48 or 50 Hz with vsync, or a browser
// that gives fewer animation frames) holds each present until its refresh,
// longer than a frame. The frames after it are then late: one that is ready
// when the next frame's present could already go ahead is dropped, drawn but
// not shown, and the frames keep to their schedule (at 30 Hz every other
// frame is shown, at 50 Hz five in six). On a display at the rate or faster
// nothing is late and every frame is shown. No present is hurried: none goes
// ahead less than a frame, less the lead, after the one before it.
//
// A short hitch in the drawing is made up the same way. But a frame more
// than FRAME_CLOCK_STALL_FRAMES frames late (a stall: a hidden browser tab, a
// suspended machine, a debugger, a clock that jumps forward), and a late
// frame that took a frame or more to draw after another that did too (a
// machine too slow for the rate), is shown at once and starts the schedule
// again from that moment: the lost time is not raced through, and a slow
// machine shows its frames, slower.
#include <cstdint>
#include <type_traits>

struct FrameClock {
    int32_t rate;       // frames a second; 0: unpaced, every present goes ahead at once
    int64_t lead;       // how long before its deadline a present may go ahead
    int64_t start;      // the deadline of frame 0 of the current schedule
    int64_t count;      // frames shown or dropped since start: the next one's number
    int64_t last_go;    // when the last present might go ahead
    int64_t last_done;  // when the last present returned or the last frame was dropped
    int64_t drawing;    // how long the last frame took to draw after that
    bool started;       // false until the first present and after a stall
};
static_assert(std::is_trivially_copyable_v<FrameClock>);

// What to do with the frame that is ready: show it, its present going ahead
// at `wake` (never before the time asked about), or drop it.
struct FrameClockPlan {
    bool show;
    int64_t wake;
};

inline constexpr int64_t FRAME_CLOCK_SECOND = 1'000'000'000;
inline constexpr int32_t FRAME_CLOCK_MAX_RATE = 1000;
// A frame later than this many frames is a stall, not a slow display's wait
// (a display at 15 Hz holds a present for up to four frames at 60).
inline constexpr int64_t FRAME_CLOCK_STALL_FRAMES = 5;

// A clock at frames_per_second, its lead an eighth of a frame. 0, a negative
// rate or one above FRAME_CLOCK_MAX_RATE make an unpaced clock, which shows
// every frame at once.
FrameClock frame_clock_make(int32_t frames_per_second);
// The plan for the frame that is ready at `now`. A dropped frame counts as
// done. The first frame is shown at once, and so is one after a stall, a
// late one on a machine too slow for the rate, and one after the clock went
// back by more than a frame; each starts the schedule again.
FrameClockPlan frame_clock_plan(FrameClock* clock, int64_t now);
// The frame shown reached the display at `at` (after a present that waits
// for the display's refresh, that refresh; in the browser, the animation
// frame's time), and the present returned at `now`, when the drawing of the
// next frame begins. The first frame and one that starts the schedule again
// make `at` the deadline of frame 0: the next frame is due a frame later.
// Otherwise the next frame is due a frame after this one's deadline, however
// late this one reached the display.
void frame_clock_presented(FrameClock* clock, int64_t at, int64_t now);
