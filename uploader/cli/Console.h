// The console kelofw-cli writes to: whether it can redraw a line for the
// progress bar. On Windows this switches the console to virtual-terminal mode
// and UTF-8 output where it can (Console_posix.cpp, Console_win.cpp).
#pragma once

#include <cstdio>

namespace kelofw {

// True when `out` is a terminal that understands "\r" and "ESC [ K"; otherwise
// the program prints plain lines without a bar.
bool prepareConsoleForBar(std::FILE* out);

}  // namespace kelofw
