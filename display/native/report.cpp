// A failure line on the desktop and in the browser: standard error only.
#include "display/report.hpp"

#include <cstdio>

void report_failure(const char* line)
{
    std::fputs(line, stderr);
}
