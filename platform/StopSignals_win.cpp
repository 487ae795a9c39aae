// Ctrl+C, Ctrl+Break, a closed console window, logoff and shutdown on Windows:
// console control events, which Windows delivers on a thread of its own. The C
// library's signal() would see only Ctrl+C and Ctrl+Break, resets its handler
// before each call (a second Ctrl+C in between ends the process) and never
// hears of a closed window.
#include <io.h>
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "ConsoleStop_win.h"
#include "StopSignals.h"

namespace platform {

namespace {

std::atomic<int> g_stopSignal{0};

BOOL WINAPI onConsoleEvent(DWORD controlEvent) {
    const std::optional<ConsoleStop> stop = consoleStopFor(controlEvent);
    if (!stop) {
        return FALSE;  // the next handler (the system's) decides
    }
    g_stopSignal.store(stop->signal);
    if (stop->holdMs > 0) {
        // Windows ends the process once this returns: the main loop's exit,
        // with its message and the port released, ends this wait first.
        ::Sleep(stop->holdMs);
    }
    return TRUE;
}

}  // namespace

std::optional<ConsoleStop> consoleStopFor(unsigned long controlEvent) {
    switch (controlEvent) {
        case CTRL_C_EVENT:
            return ConsoleStop{SIGINT, 0};
        case CTRL_BREAK_EVENT:
            return ConsoleStop{SIGBREAK, 0};
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return ConsoleStop{SIGTERM, kConsoleCloseHoldMs};
        default:
            return std::nullopt;
    }
}

void catchStopSignals() {
    (void)::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

int stopSignal() {
    return g_stopSignal.load();
}

bool standardErrorIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}

}  // namespace platform
