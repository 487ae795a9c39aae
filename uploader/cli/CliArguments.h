// The command line of kelofw-cli: FILE COMn [--yes] [--window N].
#pragma once

#include <string>
#include <vector>

#include "CommandPipeline.h"

namespace kelofw {

struct CliArguments {
    std::string file;
    int port = 0;
    bool assumeYes = false;
    int window = 1;  // load/read commands in flight (CommandPipeline)
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program's name. Returns false and sets `error`
// when they are wrong, among them a window above `maxWindow`.
bool parseCliArguments(const std::vector<std::string>& args, CliArguments& out, std::string& error,
                       int maxWindow = kMaxCommandWindow);

extern const char* const kCliUsage;

}  // namespace kelofw
