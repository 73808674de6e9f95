// The ending signals on Windows: the console's Ctrl+C and Ctrl+Break count as
// SIGINT, and the console window's closing as SIGTERM, through a console
// control handler (which the system calls on a thread of its own).
#include <windows.h>

#include <csignal>

#include "display/display_internal.hpp"
#include "display/keyboard.hpp"
#include "display/windows/windows_console.hpp"

namespace {

bool catching = false;

}  // namespace

BOOL WINAPI windows_console_event(DWORD event)
{
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            keyboard_count_signal(SIGINT);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The system ends the process once this returns: wait here while the
            // demo fades and exits (the system gives up after a few seconds).
            keyboard_count_signal(SIGTERM);
            Sleep(10000);
            return TRUE;
        default:
            return FALSE;
    }
}

bool keyboard_catch_signals()
{
    if (catching) {
        return true;
    }
    windows_console_attach();
    // Without a console there is nothing to catch; the handler is still
    // installed, and stays silent.
    const bool ok = SetConsoleCtrlHandler(windows_console_event, TRUE) != 0;
    catching = true;
    return ok;
}

void keyboard_release_signals()
{
    if (!catching) {
        return;
    }
    SetConsoleCtrlHandler(windows_console_event, FALSE);
    catching = false;
    keyboard_forget_signals();
}
