// Ctrl+C, Ctrl+Break and a termination request on Windows: the C library turns
// the console's events into SIGINT and SIGBREAK.
#include <io.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>

#include "StopSignals.h"

namespace platform {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

void markStop(int signal) {
    g_stopSignal = signal;
    std::signal(signal, markStop);  // the handler is reset before each call
}

}  // namespace

void catchStopSignals() {
    for (const int signal : {SIGINT, SIGBREAK, SIGTERM}) {
        std::signal(signal, markStop);
    }
}

int stopSignal() {
    return g_stopSignal;
}

bool standardErrorIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}

}  // namespace platform
