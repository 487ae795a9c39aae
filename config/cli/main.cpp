// kelo-config-cli: the device link of Kelo Configuration from a shell.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "ConfigCli.h"

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

void askToStop(int signal) {
    g_stopSignal = signal;
}

}  // namespace

int main(int argc, char** argv) {
    // Ctrl-C, a kill and a closed terminal end the link between two ticks, so
    // that the port is released and no half result is written.
    struct sigaction action {};
    action.sa_handler = askToStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }

    configcli::CliContext context;
    context.progressOnErr = ::isatty(STDERR_FILENO) != 0;
    context.stopRequested = [] { return g_stopSignal != 0; };
    const configcli::CliResult result =
        configcli::runConfigCli(std::vector<std::string>(argv + 1, argv + argc), context);
    if (result.interrupted && g_stopSignal != 0) {
        // End as the signal would have ended us, so that a calling shell or
        // script sees the interruption too.
        const int signal = g_stopSignal;
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    return result.exitStatus;
}
