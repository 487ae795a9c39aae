// Ctrl+C, Ctrl+Break and a termination request on Windows: the C library turns
// the console's events into SIGINT and SIGBREAK.
#include <csignal>
#include <initializer_list>

#include "StopSignals.h"

namespace kelofw {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

void onStopSignal(int signal) {
    g_stopSignal = signal;
    std::signal(signal, onStopSignal);  // the handler is reset before each call
}

}  // namespace

void catchStopSignals() {
    for (const int signal : {SIGINT, SIGBREAK, SIGTERM}) {
        std::signal(signal, onStopSignal);
    }
}

int stopSignal() {
    return g_stopSignal;
}

}  // namespace kelofw
