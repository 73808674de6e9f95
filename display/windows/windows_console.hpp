#pragma once
// The console a Windows program was started from. The demo is linked as a
// window program, so Explorer opens no console for it; started from a console
// (cmd, PowerShell) it attaches to that one, for its messages and Ctrl+C.
#include <windows.h>

// Attaches to the parent's console once, pointing standard output and error
// there when the program was given none of its own. True when standard error
// leads somewhere (a console, a file or a pipe): false when the program was
// started from Explorer.
bool windows_console_attach();

// The console control handler that keyboard_catch_signals installs; the
// system calls it on a thread of its own. Ctrl+C and Ctrl+Break count as
// SIGINT and return TRUE at once. The console's closing, the user's logoff and
// the system's shutdown count as SIGTERM, then hold the system, which ends
// the process once the handler returns, for up to 10 s while the demo fades
// and exits; TRUE. Any other event is left to the next handler: FALSE, nothing
// counted.
BOOL WINAPI windows_console_event(DWORD event);
