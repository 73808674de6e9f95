// The desktop's half of a present: a steady clock, and a sleep until the
// frame is due (the window system may then wait for its refresh as well; on a
// display slower than the frames that wait makes the next frames late, and
// the screen drops them).
#include <chrono>
#include <thread>

#include "display/display_internal.hpp"

void display_present_begins()
{
}

int64_t display_now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void display_wait_until(int64_t when)
{
    if (when > display_now()) {
        std::this_thread::sleep_until(
            std::chrono::steady_clock::time_point(std::chrono::nanoseconds(when)));
    }
}

int64_t display_frame_time()
{
    return display_now();
}
