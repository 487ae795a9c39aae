// The command line of kelo-config-cli: COMn COMMAND [options].
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace configcli {

enum class Command { Status, Events, SetClock, SetService, Settings, Apply, Watch };
enum class EventFormat { Text, Csv, Json };

struct CliArguments {
    int port = 0;
    Command command = Command::Status;
    bool allEvents = false;                  // events --all
    EventFormat format = EventFormat::Text;  // events --csv / --json
    bool json = false;                       // settings and watch --json
    std::string settingsPath;                // apply FILE
    std::optional<std::string> outputPath;   // --output FILE; "-" is standard output
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program's name. Returns false and sets `error`
// when they are wrong.
bool parseCliArguments(const std::vector<std::string>& args, CliArguments& out, std::string& error);

extern const char* const kCliUsage;

}  // namespace configcli
