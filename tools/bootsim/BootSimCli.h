#pragma once

#include <string>
#include <vector>

#include "BootSimulator.h"

// Runs the boot simulator with the arguments after "kelo-sim"; returns the exit status.
int runBootloaderSimulator(int argc, char** argv);

namespace bootsim {

struct BootSimCommandLine {
    BootSimOptions options;
    bool help = false;
};

// Reads the arguments after "boot". Returns false and sets `error` on a wrong one.
bool parseBootSimArguments(const std::vector<std::string>& args, BootSimCommandLine& out,
                           std::string& error);

}  // namespace bootsim
