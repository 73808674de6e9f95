#include "display/frame_clock.hpp"

#include <algorithm>

namespace {

// The deadline of frame n of the current schedule: exact in whole
// nanoseconds, so 1/60 s (16 666 666.67 ns) adds no rounding drift.
int64_t deadline(const FrameClock* clock, int64_t n)
{
    return clock->start + n * FRAME_CLOCK_SECOND / clock->rate;
}

// One frame, rounded down.
int64_t period(const FrameClock* clock)
{
    return FRAME_CLOCK_SECOND / clock->rate;
}

// The frame ready at `now` is shown at once and starts the schedule again
// when it reaches the display.
FrameClockPlan start_again(FrameClock* clock, int64_t now)
{
    clock->started = false;
    clock->last_go = now;
    return {true, now};
}

}  // namespace

FrameClock frame_clock_make(int32_t frames_per_second)
{
    FrameClock clock{};
    if (frames_per_second > 0 && frames_per_second <= FRAME_CLOCK_MAX_RATE) {
        clock.rate = frames_per_second;
        clock.lead = FRAME_CLOCK_SECOND / frames_per_second / 8;
    }
    return clock;
}

FrameClockPlan frame_clock_plan(FrameClock* clock, int64_t now)
{
    if (clock == nullptr || clock->rate == 0) return {true, now};
    if (!clock->started) return start_again(clock, now);
    const int64_t drew_before = clock->drawing;
    clock->drawing = now - clock->last_done;
    const int64_t due = deadline(clock, clock->count) - clock->lead;
    // Normally at most a frame and the lead away; further only when the
    // clock went back, and then waiting for it would freeze the picture.
    if (due - now > period(clock) + clock->lead) return start_again(clock, now);
    // The next frame's present could already go ahead: this one is late.
    if (now >= deadline(clock, clock->count + 1) - clock->lead) {
        const bool stalled =
            now - deadline(clock, clock->count) > FRAME_CLOCK_STALL_FRAMES * period(clock);
        // Dropping frames makes up time only when drawing one is quicker
        // than a frame; when this one and the one before both took longer
        // (a machine too slow for the rate, not a single hitch), each frame
        // dropped would be later than the one before.
        const bool slow = clock->drawing >= period(clock) && drew_before >= period(clock);
        if (stalled || slow) return start_again(clock, now);
        clock->count += 1;
        clock->last_done = now;
        return {false, now};
    }
    const int64_t wake = std::max({now, due, clock->last_go + period(clock) - clock->lead});
    clock->last_go = wake;
    return {true, wake};
}

void frame_clock_presented(FrameClock* clock, int64_t at, int64_t now)
{
    if (clock == nullptr || clock->rate == 0) return;
    clock->last_done = now;
    if (!clock->started) {
        clock->start = at;
        clock->count = 1;
        clock->started = true;
        return;
    }
    clock->count += 1;
}
