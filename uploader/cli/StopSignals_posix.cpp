#include "StopSignals.h"

#include <signal.h>

#include <initializer_list>

namespace kelofw {

namespace {

volatile sig_atomic_t g_stopSignal = 0;

void onStopSignal(int signal) {
    g_stopSignal = signal;
}

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read of the answer ends with EINTR
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

int stopSignal() {
    return g_stopSignal;
}

}  // namespace kelofw
