#include "CliArguments.h"

#include "ComNumber.h"

#include <cctype>
#include <charconv>

namespace configcli {

const char* const kCliUsage =
    "usage: kelo-config-cli COMn COMMAND [options]\n"
    "\n"
    "Talks to a running Kelo device on serial port COMn (COM3, or just 3; COM1 to\n"
    "COM9) with the link of Kelo Configuration, and prints what its window shows.\n"
    "\n"
    "Commands:\n"
    "  status        firmware revision, status indicators, clock, next service date\n"
    "                and the settings report (after the first full poll cycle)\n"
    "  events        the newest events, as the window lists them after Connect\n"
    "  events --all  the whole event log, as Get All reads it (up to 1360 records,\n"
    "                about 5.5 minutes for a full log)\n"
    "  set-clock     sets the device clock to this PC's time (Set Date), then reads\n"
    "                the clock and the service date back\n"
    "  set-service   sets the service date to this PC's time (Set Service), then\n"
    "                reads the clock and the service date back\n"
    "\n"
    "Options:\n"
    "  --csv               events as CSV: time (ISO 8601 with UTC offset), code,\n"
    "                      event, data byte and one column per detail bit\n"
    "  --json              the same as JSON lines, one object per event\n"
    "  -o, --output FILE   write the result into FILE, whole or not at all\n"
    "  -h, --help          show this text\n"
    "  -V, --version       show the version\n"
    "\n"
    "The result goes to standard output (or FILE) with CR LF line ends, as the\n"
    "window's Save and Save All write their files. On a terminal, progress is shown\n"
    "on standard error.\n"
    "\n"
    "Exit status: 0 on success, 1 when the port cannot be opened, the device does\n"
    "not answer or the result cannot be written, 2 for wrong arguments, 130 when\n"
    "stopped by Ctrl-C (the port is released and nothing is written).\n";

namespace {

bool parseCommand(const std::string& text, Command& command) {
    if (text == "status") {
        command = Command::Status;
    } else if (text == "events") {
        command = Command::Events;
    } else if (text == "set-clock") {
        command = Command::SetClock;
    } else if (text == "set-service") {
        command = Command::SetService;
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool parseCliArguments(const std::vector<std::string>& args, CliArguments& out,
                       std::string& error) {
    out = {};
    std::vector<std::string> positional;
    bool optionsEnded = false;
    bool csv = false;
    bool json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            positional.push_back(arg);
        } else if (arg == "--help" || arg == "-h") {
            out.help = true;
            return true;
        } else if (arg == "--version" || arg == "-V") {
            out.version = true;
            return true;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--all") {
            out.allEvents = true;
        } else if (arg == "--csv") {
            csv = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--output" || arg == "-o" || arg.rfind("--output=", 0) == 0) {
            std::string path;
            if (arg.size() > 9 && arg[8] == '=') {
                path = arg.substr(9);
            } else if (arg.find('=') == std::string::npos && i + 1 < args.size()) {
                path = args[++i];
            }
            if (path.empty()) {
                error = "--output needs a file name";
                return false;
            }
            if (out.outputPath) {
                error = "--output is given twice";
                return false;
            }
            out.outputPath = path;
        } else {
            error = "unknown option: " + arg;
            return false;
        }
    }
    if (positional.size() < 2) {
        error = "a port COMn and a command are needed";
        return false;
    }
    if (positional.size() > 2) {
        error = "too many arguments: " + positional[2];
        return false;
    }
    // The link opens COM1 to COM9 only.
    if (const auto number = platform::parseComNumber(positional[0], 9)) {
        out.port = *number;
    } else {
        error = "not a port: " + positional[0] + " (expected COM1 to COM9, or 1 to 9)";
        return false;
    }
    if (!parseCommand(positional[1], out.command)) {
        error = "unknown command: " + positional[1] +
                " (expected status, events, set-clock or set-service)";
        return false;
    }
    if (csv && json) {
        error = "--csv and --json exclude each other";
        return false;
    }
    if ((csv || json || out.allEvents) && out.command != Command::Events) {
        error = std::string(out.allEvents ? "--all"
                            : csv         ? "--csv"
                                          : "--json") +
                " belongs to the events command";
        return false;
    }
    out.format = csv ? EventFormat::Csv : json ? EventFormat::Json : EventFormat::Text;
    return true;
}

}  // namespace configcli
