/*
 * Allows the progress bar exactly when the stream is a terminal.
 */
#include "Console.h"

#include <unistd.h>

namespace kelofw {

bool prepareConsoleForBar(std::FILE* out) {
    return ::isatty(::fileno(out)) != 0;
}

}  // namespace kelofw
