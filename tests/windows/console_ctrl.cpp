// A console for the Windows program to be started from, and the keys
// Ctrl+C or Ctrl+Break pressed in it, for the tests under Wine:
//   console_ctrl.exe c|break PROGRAM STATUS_FILE
// Starts PROGRAM (which attaches to this console, as when started from cmd),
// waits for its window titled QIRODEMO and a second more, sends the event
// (this program lets it pass), waits for PROGRAM to
// end and writes its exit status to STATUS_FILE. Status 1 when PROGRAM could
// not be started, showed no window in 20 s or did not end in 20 s more.
// Wine gives this program a console when its standard input is a terminal.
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
    if (argc != 4 || (std::strcmp(argv[1], "c") != 0 && std::strcmp(argv[1], "break") != 0)) {
        std::fprintf(stderr, "usage: console_ctrl c|break PROGRAM STATUS_FILE\n");
        return 1;
    }
    const DWORD event = std::strcmp(argv[1], "c") == 0 ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
    SetConsoleCtrlHandler(let_pass, TRUE);
    std::string command = std::string("\"") + argv[2] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Ctrl+Break goes to the program's own process group; Ctrl+C, which a
    // new group ignores, to every process of the console.
    const DWORD group = event == CTRL_BREAK_EVENT ? CREATE_NEW_PROCESS_GROUP : 0;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, group, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "console_ctrl: cannot start %s\n", argv[2]);
        return 1;
    }
    const bool shown = wait_for_window();
    if (shown) {
        Sleep(1000);
        if (!GenerateConsoleCtrlEvent(event, group != 0 ? process.dwProcessId : 0)) {
            std::fprintf(stderr, "console_ctrl: no console to send the event through (error %lu)\n",
                         GetLastError());
        }
    } else {
        std::fprintf(stderr, "console_ctrl: no window titled QIRODEMO\n");
    }
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 255);
        std::fprintf(stderr, "console_ctrl: the program did not end\n");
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
    return shown ? 0 : 1;
}
