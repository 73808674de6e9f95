#pragma once
// The console a Windows program was started from. The demo is linked as a
// window program, so Explorer opens no console for it; started from a console
// (cmd, PowerShell) it attaches to that one, for its messages and Ctrl+C.

// Attaches to the parent's console once, pointing standard output and error
// there when the program was given none of its own. True when standard error
// leads somewhere (a console, a file or a pipe): false when the program was
// started from Explorer.
bool windows_console_attach();
