#include "display/frame_clock.hpp"

namespace {

// The deadline of frame n of the current schedule: exact in whole
// nanoseconds, so 1/60 s (16 666 666.67 ns) adds no rounding drift.
int64_t deadline(const FrameClock* clock, int64_t n)
{
    return clock->start + n * FRAME_CLOCK_SECOND / clock->rate;
}

// The frame presented at `at` is frame 0 of a new schedule.
void restart(FrameClock* clock, int64_t at)
{
    clock->start = at;
    clock->count = 1;
    clock->started = true;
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

int64_t frame_clock_wake_time(FrameClock* clock, int64_t now)
{
    if (clock == nullptr || clock->rate == 0 || !clock->started) return now;
    const int64_t wake = deadline(clock, clock->count) - clock->lead;
    // Normally at most a period and the lead away; further only when the
    // clock went back, and then waiting for it would freeze the picture: this
    // frame goes ahead now and the schedule starts again from it.
    if (wake - now > FRAME_CLOCK_SECOND / clock->rate + clock->lead) {
        clock->started = false;
        return now;
    }
    return wake > now ? wake : now;
}

void frame_clock_presented(FrameClock* clock, int64_t at)
{
    if (clock == nullptr || clock->rate == 0) return;
    if (!clock->started) {
        restart(clock, at);
        return;
    }
    clock->count += 1;
    // Late by a whole frame: start again from here rather than hurry.
    if (at > deadline(clock, clock->count)) restart(clock, at);
}
