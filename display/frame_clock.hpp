#pragma once
// The schedule that keeps the presents at most a given number of frames a
// second of real time. The clock only does the arithmetic: the caller reads
// the time, asks when the next present may go ahead, waits until then (or
// longer, for an animation frame), presents (perhaps waiting for the
// display's refresh) and tells the clock when the frame reached the display. Times are nanoseconds of a
// monotonic clock; nothing here reads a clock or sleeps, so the schedule can
// be tested against any display, fast or slow, with or without vsync.
//
// Frames are due on absolute deadlines 1/rate apart, counted from the first
// frame: a frame that is a little late takes nothing from the ones after it,
// so no drift builds up, and no second ever holds more frames than the rate.
// A frame so late that the next one is already due (a stall: a hidden browser
// tab, a suspended machine, a debugger, a clock that jumps forward; or a
// machine or display slower than the rate) starts the schedule again from
// that frame: the lost time is not made up, and no frame is hurried or
// skipped. A present may go ahead up to `lead` before its deadline, so that
// on a display with vsync it still meets the refresh meant for it however the
// refreshes and the deadlines line up.
#include <cstdint>
#include <type_traits>

struct FrameClock {
    int32_t rate;   // frames a second; 0: unpaced, every present goes ahead at once
    int64_t lead;   // how long before its deadline a present may go ahead
    int64_t start;  // the deadline of frame 0 of the current schedule
    int64_t count;  // frames presented since start
    bool started;   // false until the first present
};
static_assert(std::is_trivially_copyable_v<FrameClock>);

inline constexpr int64_t FRAME_CLOCK_SECOND = 1'000'000'000;
inline constexpr int32_t FRAME_CLOCK_MAX_RATE = 1000;

// A clock at frames_per_second, its lead an eighth of a frame. 0, a negative
// rate or one above FRAME_CLOCK_MAX_RATE make an unpaced clock.
FrameClock frame_clock_make(int32_t frames_per_second);
// When the next present may go ahead, given the time now: never before now.
// The first present goes ahead at once, and so does one after the clock went
// back by more than a frame.
int64_t frame_clock_wake_time(FrameClock* clock, int64_t now);
// The frame reached the display at `at` (after a present that waits for the
// display's refresh, that refresh). The first frame, one after the clock went
// back and one that comes after the next frame's deadline start the schedule:
// the next frame is due a period later. Otherwise the next frame is due a
// period after this one's deadline.
void frame_clock_presented(FrameClock* clock, int64_t at);
