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

// The commands of `log` (one letter each, in order) counted per letter, in the
// order each first came: "S 2, s 2, A 224, R 14336"; "none" for none.
std::string commandCounts(const std::string& log);

}  // namespace bootsim
