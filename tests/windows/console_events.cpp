// The console control handler called directly with each event the system
// may send it, as the system would on a thread of its own: Wine delivers
// Ctrl+C to a program but not Ctrl+Break, nor a logoff or a shutdown, so
// only a call of the handler itself shows what each does. Prints one line a
// case; the status is 0 when all hold, else 1.
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "display/display_internal.hpp"
#include "display/keyboard.hpp"
#include "display/windows/windows_console.hpp"

namespace {

struct Case {
    const char* name;
    DWORD event;
    int signal;    // the signal it counts as, 0 for none
    BOOL handled;  // what the handler answers
    bool holds;    // the handler keeps the system waiting while the demo ends
};

constexpr Case CASES[] = {
    {"Ctrl+C", CTRL_C_EVENT, SIGINT, TRUE, false},
    {"Ctrl+Break", CTRL_BREAK_EVENT, SIGINT, TRUE, false},
    {"the console closed", CTRL_CLOSE_EVENT, SIGTERM, TRUE, true},
    {"logoff", CTRL_LOGOFF_EVENT, SIGTERM, TRUE, true},
    {"shutdown", CTRL_SHUTDOWN_EVENT, SIGTERM, TRUE, true},
    {"an unknown event", 77, 0, FALSE, false},
};

// Long enough for a handler that returns at once to have returned, well
// short of the wait of one that holds.
constexpr DWORD SETTLE_MS = 1000;

bool check(const Case& c)
{
    keyboard_forget_signals();
    // Left to run on: a handler that holds ends with the process.
    auto* answer = new std::atomic<int>(-1);
    std::thread([answer, event = c.event] {
        answer->store(windows_console_event(event));
    }).detach();
    Sleep(SETTLE_MS);
    const int signal = keyboard_signal();
    const int count = keyboard_signal_count();
    const int returned = answer->load();
    bool ok = signal == c.signal && count == (c.signal != 0 ? 1 : 0);
    if (c.holds) {
        ok = ok && returned == -1;
    } else {
        ok = ok && returned == c.handled;
    }
    std::printf("%s: %s: signal %d counted %d times, %s\n", ok ? "ok" : "FAIL", c.name, signal,
                count,
                returned == -1 ? "the handler holds"
                : returned     ? "handled (TRUE)"
                               : "passed on (FALSE)");
    return ok;
}

}  // namespace

int main()
{
    bool all = true;
    for (const Case& c : CASES) {
        all = check(c) && all;
    }
    std::fflush(stdout);
    // The handlers that hold are still asleep: end without waiting for them.
    ExitProcess(all ? 0 : 1);
}
