// The command line of kelofw-cli: FILE COMn [--yes] [--window N], with
// --verify-only or --if-different after the port, or COMn with --info or
// --read FILE.
#pragma once

#include <string>
#include <vector>

#include "CommandPipeline.h"

namespace kelofw {

enum class CliAction {
    Upload,       // FILE COMn
    VerifyOnly,   // FILE COMn --verify-only
    IfDifferent,  // FILE COMn --if-different
    Info,         // COMn --info
    Read,         // COMn --read FILE
};

struct CliArguments {
    CliAction action = CliAction::Upload;
    std::string file;  // the firmware to upload or compare, or the file --read writes
    int port = 0;
    bool assumeYes = false;
    int window = 1;  // commands in flight at most (windowsFor)
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program's name. Returns false and sets `error`
// when they are wrong.
bool parseCliArguments(const std::vector<std::string>& args, CliArguments& out, std::string& error);

extern const char* const kCliUsage;

}  // namespace kelofw
