// The ending signals on a POSIX system: SIGINT, SIGTERM and SIGHUP, counted
// by a sigaction handler.
#include <signal.h>

#include <array>

#include "display/display_internal.hpp"
#include "display/keyboard.hpp"

namespace {

// The ending signals, and the handlers that were there before ours.
constexpr std::array<int, 3> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, ENDING_SIGNALS.size()> previous_actions{};
std::array<bool, ENDING_SIGNALS.size()> installed{};
bool catching = false;

extern "C" void count_ending_signal(int number)
{
    keyboard_count_signal(number);
}

}  // namespace

bool keyboard_catch_signals()
{
    if (catching) {
        return true;
    }
    struct sigaction action {};
    action.sa_handler = count_ending_signal;
    // The three are blocked during the handler; interrupted calls (a read of
    // the X connection, a wait for the display) go on where they were.
    sigemptyset(&action.sa_mask);
    for (int number : ENDING_SIGNALS) {
        sigaddset(&action.sa_mask, number);
    }
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
        installed[i] = false;
        if (sigaction(ENDING_SIGNALS[i], nullptr, &previous_actions[i]) != 0) {
            ok = false;
            continue;
        }
        if (previous_actions[i].sa_handler == SIG_IGN) {
            continue;
        }
        if (sigaction(ENDING_SIGNALS[i], &action, nullptr) != 0) {
            ok = false;
            continue;
        }
        installed[i] = true;
    }
    catching = true;
    return ok;
}

void keyboard_release_signals()
{
    if (!catching) {
        return;
    }
    for (size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
        if (installed[i]) {
            sigaction(ENDING_SIGNALS[i], &previous_actions[i], nullptr);
            installed[i] = false;
        }
    }
    catching = false;
    keyboard_forget_signals();
}
