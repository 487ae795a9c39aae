// Test helper: kelo-config-cli's commands run in this process, with what they
// print on standard output and standard error caught.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ConfigCli.h"
#include "TickClock.h"

namespace configcli::testing {

struct CliRun {
    CliResult result;
    std::string out;
    std::string err;
};

CliRun runCli(const std::vector<std::string>& args, TickClock& clock,
              std::function<bool()> stopRequested = {});

// The whole file as it stands; empty when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace configcli::testing
