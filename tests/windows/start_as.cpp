// Starts the Windows program as a viewer would, for the tests under Wine:
//   start_as.exe console-c|console-break|explorer PROGRAM STATUS_FILE
// console-c, console-break: from a console (this program's, which Wine gives
//   it when its standard input is a terminal), as from cmd: waits for the
//   window titled QIRODEMO and a second more, then sends Ctrl+C to every
//   process of the console or Ctrl+Break to PROGRAM's own process group (this
//   program lets them pass).
// explorer: as Explorer does, with no console and no standard input, output
//   or error.
// Then waits for PROGRAM to end and writes its exit status to STATUS_FILE.
// Status 1 when PROGRAM could not be started, showed no window in 20 s
// (console) or did not end in 60 s.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

BOOL WINAPI let_pass(DWORD)
{
    return TRUE;
}

bool wait_for_window()
{
    for (int i = 0; i < 200; ++i) {
        if (FindWindowA(nullptr, "QIRODEMO") != nullptr) {
            return true;
        }
        Sleep(100);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string how = argc == 4 ? argv[1] : "";
    if (how != "console-c" && how != "console-break" && how != "explorer") {
        std::fprintf(stderr,
                     "usage: start_as console-c|console-break|explorer PROGRAM STATUS_FILE\n");
        return 1;
    }
    std::string command = std::string("\"") + argv[2] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    DWORD flags = 0;
    if (how == "explorer") {
        startup.dwFlags = STARTF_USESTDHANDLES;  // all three null
        flags = DETACHED_PROCESS;
    } else {
        SetConsoleCtrlHandler(let_pass, TRUE);
        // A new process group ignores Ctrl+C, so only Ctrl+Break gets one.
        if (how == "console-break") flags = CREATE_NEW_PROCESS_GROUP;
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "start_as: cannot start %s\n", argv[2]);
        return 1;
    }
    bool ok = true;
    if (how != "explorer") {
        ok = wait_for_window();
        if (ok) {
            Sleep(1000);
            const bool sent = how == "console-c"
                                  ? GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)
                                  : GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId);
            if (!sent) {
                std::fprintf(stderr, "start_as: the console event could not be sent (error %lu)\n",
                             GetLastError());
            }
        } else {
            std::fprintf(stderr, "start_as: no window titled QIRODEMO\n");
        }
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 255);
        std::fprintf(stderr, "start_as: the program did not end\n");
        return 1;
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    FILE* file = std::fopen(argv[3], "w");
    if (file == nullptr) {
        return 1;
    }
    std::fprintf(file, "%lu\n", static_cast<unsigned long>(status));
    std::fclose(file);
    return ok ? 0 : 1;
}
