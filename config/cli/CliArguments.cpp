/*
 * Turns kelo-config-cli's arguments into a CliArguments. One pass sorts each argument into an
 * option flag or a positional word. The positionals are then checked in order: their count (apply
 * takes a third, its file), the port, then the command. Last comes whether each option belongs to
 * that command. Help or version ends the parse at once with success, whatever else is given. The
 * first problem found is reported as one message, and the tests compare its exact wording.
 */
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
    "  settings      the device's settings as a file (INI, or JSON with --json):\n"
    "                timers, address, name, input polarity, power save, aux in and\n"
    "                out, main fault and trig relay with their contacts, fan control,\n"
    "                fault suppress; read as Read reads them\n"
    "  apply FILE    writes the settings of FILE (as settings writes it) as Write\n"
    "                does, after the same checks, reads them back and compares:\n"
    "                exit status 0 only when the device holds every value of FILE,\n"
    "                else 1 with each setting that differs. A file with an unknown\n"
    "                key or a wrong value is refused with its line and the reason,\n"
    "                and nothing is sent\n"
    "  watch         status changes and new events as they happen, one line each,\n"
    "                until Ctrl-C (exit status 130; the port is released)\n"
    "\n"
    "Options:\n"
    "  --csv               events as CSV: time (ISO 8601 with UTC offset), code,\n"
    "                      event, data byte and one column per detail bit\n"
    "  --json              the same as JSON lines, one object per event; for\n"
    "                      settings a JSON object, for watch one object per line\n"
    "  --ini               settings as an INI file (the default)\n"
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

// Exact, case-sensitive match of the command word. On false, `command` is left as it was.
bool parseCommand(const std::string& text, Command& command) {
    if (text == "status") {
        command = Command::Status;
    } else if (text == "events") {
        command = Command::Events;
    } else if (text == "set-clock") {
        command = Command::SetClock;
    } else if (text == "set-service") {
        command = Command::SetService;
    } else if (text == "settings") {
        command = Command::Settings;
    } else if (text == "apply") {
        command = Command::Apply;
    } else if (text == "watch") {
        command = Command::Watch;
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool parseCliArguments(const std::vector<std::string>& args, CliArguments& out,
                       std::string& error) {
    // Clears everything, so a reused struct keeps nothing from an earlier parse.
    out = {};
    std::vector<std::string> positional;
    bool optionsEnded = false;
    bool csv = false;
    bool json = false;
    bool ini = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // These count as positional: "-" alone, an empty argument, anything not starting with '-',
        // and everything after "--". So a file named "-x" can be given as "-- ... -x".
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
        } else if (arg == "--ini") {
            ini = true;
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
            // A second --output is refused rather than replacing the first.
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
    // apply takes its file as a third argument.
    const bool apply = positional[1] == "apply";
    if (apply && positional.size() < 3) {
        error = "apply needs a settings file";
        return false;
    }
    // Apply allows three positionals and the other commands two. The first extra one is named,
    // e.g. "COM3 status now" gives "too many arguments: now".
    if (positional.size() > (apply ? 3u : 2u)) {
        error = "too many arguments: " + positional[apply ? 3 : 2];
        return false;
    }
    if (apply) {
        out.settingsPath = positional[2];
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
                " (expected status, events, set-clock, set-service, settings, apply or watch)";
        return false;
    }
    // Only --json clashes with --csv or --ini. If both are set, the message names --csv. --csv
    // with --ini passes here and is refused later for whichever command it does not fit.
    if ((csv && json) || (ini && json)) {
        error = std::string(csv ? "--csv" : "--ini") + " and --json exclude each other";
        return false;
    }
    // Events, settings and watch are the only commands with a JSON form.
    const bool takesJson = out.command == Command::Events || out.command == Command::Settings ||
                           out.command == Command::Watch;
    if (json && !takesJson) {
        error = "--json belongs to the events, settings and watch commands";
        return false;
    }
    if (ini && out.command != Command::Settings) {
        error = "--ini belongs to the settings command";
        return false;
    }
    // Apply reports by its exit status, and watch writes its lines as they come, so neither takes
    // a result file.
    if (out.outputPath && (out.command == Command::Apply || out.command == Command::Watch)) {
        error = "--output does not belong to the " + positional[1] + " command";
        return false;
    }
    // Set before the --csv/--all check, but that check returning false leaves `out` partly filled,
    // so callers must go by the return value.
    out.json = json;
    if ((csv || out.allEvents) && out.command != Command::Events) {
        error = std::string(out.allEvents ? "--all"
                            : csv         ? "--csv"
                                          : "--json") +
                " belongs to the events command";
        return false;
    }
    // --csv and --json cannot both be set at this point. Text is the format when neither is given.
    out.format = csv ? EventFormat::Csv : json ? EventFormat::Json : EventFormat::Text;
    return true;
}

}  // namespace configcli
