#include "CliArguments.h"

#include "ComNumber.h"

#include <cctype>
#include <charconv>

namespace kelofw {

const char* const kCliUsage =
    "usage: kelofw-cli FILE COMn [--yes] [--window N]\n"
    "\n"
    "Uploads the Intel HEX firmware FILE into a Kelo board whose bootloader\n"
    "answers on serial port COMn (COM3, or just 3; see ports.ini in the Kelo\n"
    "configuration folder for the devices behind the numbers).\n"
    "\n"
    "It runs the same upload as the Kelo Firmware Uploader window: it identifies\n"
    "the board, checks its signature, asks before it erases, then programs,\n"
    "verifies and locks the flash. The steps and messages are shown as the window\n"
    "shows them; on a terminal a progress bar gives the percent and elapsed time.\n"
    "\n"
    "  --yes, -y    answer Yes to \"OK to start?\" without asking\n"
    "  --window N   keep up to N load or read commands of a page in flight instead\n"
    "               of waiting for each answer, which saves most of a USB serial\n"
    "               adapter's latency; 1 to 5, default 1 (one at a time)\n"
    "  --help, -h   show this text\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 when the firmware was uploaded, 1 when the upload failed or\n"
    "was declined, 2 for wrong arguments.\n";

namespace {

bool parseWindow(const std::string& text, int maxWindow, int& window, std::string& error) {
    int value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size() ||
        value < 1) {
        error = "--window needs a number of commands from 1 to " + std::to_string(maxWindow) +
                ", not " + (text.empty() ? std::string("nothing") : text);
        return false;
    }
    if (value > maxWindow) {
        error = "--window " + text + " is too large: with more than " + std::to_string(maxWindow) +
                " commands in flight the board's serial receiver can overflow and lose bytes";
        return false;
    }
    window = value;
    return true;
}

}  // namespace

bool parseCliArguments(const std::vector<std::string>& args, CliArguments& out, std::string& error,
                       int maxWindow) {
    out = {};
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            out.help = true;
            return true;
        }
        if (!optionsEnded && arg == "--version") {
            out.version = true;
            return true;
        }
        if (!optionsEnded && (arg == "--yes" || arg == "-y")) {
            out.assumeYes = true;
        } else if (!optionsEnded && (arg == "--window" || arg.rfind("--window=", 0) == 0)) {
            const bool joined = arg != "--window";
            if (!joined && i + 1 >= args.size()) {
                error = "--window needs a number of commands";
                return false;
            }
            const std::string value = joined ? arg.substr(9) : args[++i];
            if (!parseWindow(value, maxWindow, out.window, error)) {
                return false;
            }
        } else if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            error = "unknown option: " + arg;
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        error = positional.size() < 2 ? "a firmware FILE and a port COMn are needed"
                                      : "too many arguments: " + positional[2];
        return false;
    }
    out.file = positional[0];
    if (const auto number = platform::parseComNumber(positional[1], 255)) {
        out.port = *number;
    } else {
        error = "not a port: " + positional[1] + " (expected COM1 to COM255, or 1 to 255)";
        return false;
    }
    return true;
}

}  // namespace kelofw
