// kelo-config-cli: the device link of Kelo Configuration from a shell.
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConfigCli.h"
#include "StopSignals.h"

int main(int argc, char** argv) {
    // Ctrl-C, a kill and a closed terminal end the link between two ticks, so
    // that the port is released and no half result is written.
    platform::catchStopSignals();
    configcli::CliContext context;
    context.progressOnErr = platform::standardErrorIsTerminal();
    context.stopRequested = [] { return platform::stopSignal() != 0; };
    const configcli::CliResult result =
        configcli::runConfigCli(platform::commandLineArguments(argc, argv), context);
    return result.interrupted ? platform::kStoppedExitStatus : result.exitStatus;
}
