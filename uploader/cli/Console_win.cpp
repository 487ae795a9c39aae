#include "Console.h"

#include <io.h>
#include <windows.h>

namespace kelofw {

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
    // Board bytes from 0x80 up are shown as UTF-8 letters.
    (void)::SetConsoleOutputCP(CP_UTF8);
    // Consoles before Windows 10 know no escape sequences: no bar there.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace kelofw
