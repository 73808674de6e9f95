// Windows' half of a present: the performance counter as the clock, and a
// high-resolution waitable timer for the sleep until the frame is due; a
// plain waitable timer where the system refuses the high-resolution kind
// (before Windows 10 1803), which keeps to the 1 ms timer period SDL asks
// for when it starts. As on Linux, a display slower than the frames that
// holds a present until its refresh makes the next frames late, and the
// screen drops them.
#include <windows.h>

#include "display/display_internal.hpp"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// Counts a second of the performance counter; fixed at boot.
int64_t counter_frequency()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<int64_t>(value.QuadPart);
    }();
    return frequency;
}

// The timer the presents sleep on, made at the first wait and kept for the
// process's life; null when none could be made.
HANDLE wait_timer()
{
    static const HANDLE timer = [] {
        HANDLE made = CreateWaitableTimerExW(
            nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (made == nullptr) {
            made = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
        return made;
    }();
    return timer;
}

}  // namespace

void display_present_begins()
{
}

int64_t display_now()
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    const int64_t frequency = counter_frequency();
    // Whole seconds and the rest apart, so that the product cannot overflow.
    const int64_t seconds = count.QuadPart / frequency;
    const int64_t rest = count.QuadPart % frequency;
    return seconds * 1000000000 + rest * 1000000000 / frequency;
}

void display_wait_until(int64_t when)
{
    const int64_t remaining = when - display_now();
    if (remaining <= 0) {
        return;
    }
    // A relative due time, negative, in units of 100 ns, rounded up.
    LARGE_INTEGER due;
    due.QuadPart = -((remaining + 99) / 100);
    HANDLE timer = wait_timer();
    if (timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(timer, INFINITE);
    } else {
        Sleep(static_cast<DWORD>((remaining + 999999) / 1000000));
    }
}

int64_t display_frame_time()
{
    return display_now();
}
