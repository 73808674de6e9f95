/*
 * Attaches to the parent's console on the first call, pointing standard output and error there
 * only where the process was given no handles of its own.
 */
#include "display/windows/windows_console.hpp"

#include <windows.h>

#include <cstdio>

namespace {

bool has_handle(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

bool windows_console_attach()
{
    static const bool leads_somewhere = [] {
        const bool own_output = has_handle(STD_OUTPUT_HANDLE);
        const bool own_error = has_handle(STD_ERROR_HANDLE);
        // Without a parent console, only an inherited error handle (a file or a pipe) leads
        // anywhere.
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
            return own_error;
        }
        // Handles the program was given (a file, a pipe) stay where they lead.
        if (!own_output) {
            std::freopen("CONOUT$", "w", stdout);
        }
        if (!own_error) {
            std::freopen("CONOUT$", "w", stderr);
        }
        return true;
    }();
    return leads_somewhere;
}
