#include "Console.h"

#include <io.h>
#include <windows.h>

#include <cstdlib>

namespace kelofw {

namespace {

// What the console showed before: given back at exit, so that the shell and the
// programs after this one find the code page and mode they had.
UINT g_previousCodePage = 0;
HANDLE g_console = INVALID_HANDLE_VALUE;
DWORD g_previousMode = 0;

void restoreConsole() {
    if (g_previousCodePage != 0) {
        (void)::SetConsoleOutputCP(g_previousCodePage);
    }
    if (g_console != INVALID_HANDLE_VALUE) {
        (void)::SetConsoleMode(g_console, g_previousMode);
    }
}

}  // namespace

bool prepareConsoleForBar(std::FILE* out) {
    const int fd = ::_fileno(out);
    if (fd < 0 || !::_isatty(fd)) {
        return false;
    }
    const HANDLE console = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !::GetConsoleMode(console, &mode)) {
        return false;
    }
    if (g_previousCodePage == 0 && g_console == INVALID_HANDLE_VALUE) {
        g_previousCodePage = ::GetConsoleOutputCP();
        g_console = console;
        g_previousMode = mode;
        std::atexit(restoreConsole);
    }
    // Every text this program prints is UTF-8: its own, the file names and the
    // system's words (taken with the wide calls), and board bytes from 0x80 up
    // shown as letters.
    (void)::SetConsoleOutputCP(CP_UTF8);
    // Consoles before Windows 10 know no escape sequences: no bar there.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace kelofw
