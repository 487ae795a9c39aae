// kelo-config-cli as a function: arguments in, result and messages out, exit
// status back. main() adds the signals and the terminal; tests call it with
// their own streams and clock.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TickClock.h"

namespace configcli {

struct CliContext {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool progressOnErr = false;  // standard error is a terminal
    TickClock* clock = nullptr;  // the steady clock when null
    std::function<bool()> stopRequested;
    std::string portRegistryPath;  // the registry's default file when empty
};

struct CliResult {
    int exitStatus = 0;
    bool interrupted = false;  // a stop was asked for; nothing was written
};

CliResult runConfigCli(const std::vector<std::string>& args, CliContext& context);

}  // namespace configcli
