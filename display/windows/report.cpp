// A failure line on Windows: on standard error when there is one (started
// from a console, or with standard error redirected, as the tests under Wine
// run it); started from Explorer, with nowhere to write, in a message box.
#include "display/report.hpp"

#include <windows.h>

#include <cstdio>
#include <string>

#include "display/windows/windows_console.hpp"

void report_failure(const char* line)
{
    if (windows_console_attach()) {
        std::fputs(line, stderr);
        std::fflush(stderr);
        return;
    }
    std::string text(line);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    MessageBoxA(nullptr, text.c_str(), "QIRODEMO", MB_OK | MB_ICONERROR);
}
