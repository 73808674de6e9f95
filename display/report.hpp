#pragma once
// The one line that tells why the program could not start, shown where its
// viewer sees it: on standard error, and on Windows also in a message box when
// the program was started from Explorer, with no console to write to.

// Writes the line (which ends in a newline) to standard error, and on Windows
// shows it in a message box as well when no console or standard error was
// given to the program.
void report_failure(const char* line);
