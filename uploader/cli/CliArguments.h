// The command line of kelofw-cli: FILE COMn [--yes].
#pragma once

#include <string>
#include <vector>

namespace kelofw {

struct CliArguments {
    std::string file;
    int port = 0;
    bool assumeYes = false;
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program's name. Returns false and sets `error`
// when they are wrong.
bool parseCliArguments(const std::vector<std::string>& args, CliArguments& out, std::string& error);

extern const char* const kCliUsage;

}  // namespace kelofw
