/*
 * Parses kelofw-cli's arguments into a CliArguments record and holds the usage text printed for
 * --help. parseCliArguments walks the list once. It recognises options until a "--" and keeps
 * everything else as positionals. It then checks how many positionals the chosen action needs and
 * turns the last one into a port number. parseWindow and setAction write the error message and
 * return false, so the caller stops at the first wrong argument. --help and --version return
 * success on the spot, before any positional or port is checked.
 */
#include "CliArguments.h"

#include "ComNumber.h"

#include <cctype>
#include <charconv>

namespace kelofw {

// WrongArgumentsExitWithTwo checks the first line of this text verbatim, and checks that each
// action option appears in it, so the test must change with them.
const char* const kCliUsage =
    "usage: kelofw-cli FILE COMn [--yes] [--window N]\n"
    "       kelofw-cli FILE COMn --verify-only [--window N]\n"
    "       kelofw-cli FILE COMn --if-different [--yes] [--window N]\n"
    "       kelofw-cli COMn --info\n"
    "       kelofw-cli COMn --read FILE [--window N]\n"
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
    "  --yes, -y        answer Yes to \"OK to start?\" without asking\n"
    "  --verify-only    compare the board with FILE as the upload's verification\n"
    "                   does; nothing is erased, written or locked\n"
    "  --if-different   compare first; upload only when the board does not hold\n"
    "                   exactly FILE's firmware already\n"
    "  --info           name the board and its signature; nothing else is sent\n"
    "  --read FILE      read the application area (0000 to 37FF) into the Intel HEX\n"
    "                   FILE, pages of all FF left out; the file is written whole\n"
    "                   or not at all\n"
    "  --window N       keep up to N commands of a page in flight instead of\n"
    "                   waiting for each answer, which saves most of a USB serial\n"
    "                   adapter's latency; never more than the board can take:\n"
    "                   up to 32 loads, up to 3 reads. 1, the default, sends one\n"
    "                   command at a time; 32 or more gives the fastest run\n"
    "  --help, -h       show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 when the firmware was uploaded (or, with --if-different, the\n"
    "board held it already), the board holds FILE (--verify-only), was named\n"
    "(--info) or read (--read); 1 when that failed or the upload was declined;\n"
    "2 for wrong arguments; 130 when stopped by Ctrl-C.\n";

namespace {

// Takes only a whole decimal number of 1 or more. "2x" fails because from_chars stops before the
// end, "0" and negatives fail the lower bound, and a number too large for int fails with an error
// code. There is no upper bound here: windowsFor later cuts the value down for each kind of
// command. On failure `window` keeps its old value.
bool parseWindow(const std::string& text, int& window, std::string& error) {
    int value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars would also reject an empty range; the separate empty test exists so the message
    // can say "nothing" instead of showing an empty string.
    if (text.empty() || parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size() ||
        value < 1) {
        error = "--window needs a number of commands, 1 or more, not " +
                (text.empty() ? std::string("nothing") : text);
        return false;
    }
    window = value;
    return true;
}

// Upload is the default and means that no action option was seen yet, so any second action option
// is refused, even a repeat: "COM4 --info --info" fails here.
bool setAction(CliArguments& out, CliAction action, const std::string& arg, std::string& error) {
    if (out.action != CliAction::Upload) {
        error = "only one of --verify-only, --if-different, --info and --read may be given: " + arg;
        return false;
    }
    out.action = action;
    return true;
}

}  // namespace

bool parseCliArguments(const std::vector<std::string>& args, CliArguments& out,
                       std::string& error) {
    // Resetting the whole record lets callers reuse one CliArguments; after a failed parse it may
    // be partly filled and should not be used.
    out = {};
    std::vector<std::string> positional;
    std::string readFile;
    // After "--" every argument is positional, including "-odd.hex" or another "--".
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Arguments after --help or --version are never looked at, so "fw.hex --version" succeeds
        // without a port, but an error earlier in the list, such as "--force --help", wins.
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
            // "--window=" is 9 characters. In the separate form the next argument is consumed
            // whatever it looks like, so "--window --yes" fails on "--yes" as a number.
            // "--window=" gives an empty value, which parseWindow rejects.
            const std::string value = joined ? arg.substr(9) : args[++i];
            if (!parseWindow(value, out.window, error)) {
                return false;
            }
        } else if (!optionsEnded && arg == "--verify-only") {
            if (!setAction(out, CliAction::VerifyOnly, arg, error)) {
                return false;
            }
        } else if (!optionsEnded && arg == "--if-different") {
            if (!setAction(out, CliAction::IfDifferent, arg, error)) {
                return false;
            }
        } else if (!optionsEnded && arg == "--info") {
            if (!setAction(out, CliAction::Info, arg, error)) {
                return false;
            }
        } else if (!optionsEnded && (arg == "--read" || arg.rfind("--read=", 0) == 0)) {
            const bool joined = arg != "--read";
            if (!joined && i + 1 >= args.size()) {
                error = "--read needs the FILE to write";
                return false;
            }
            // The action is claimed before the file is checked, and the message always says
            // "--read", even for the joined form.
            if (!setAction(out, CliAction::Read, "--read", error)) {
                return false;
            }
            // "--read=" is 7 characters; an empty name from "--read=" or from an empty next
            // argument is refused below.
            readFile = joined ? arg.substr(7) : args[++i];
            if (readFile.empty()) {
                error = "--read needs the FILE to write";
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
    // For Info and Read the only positional is the port; Read's FILE comes from the option. So
    // "fw.hex COM4 --read out.hex" has two positionals where one is wanted and fails as too many.
    const bool portOnly = out.action == CliAction::Info || out.action == CliAction::Read;
    const std::size_t wanted = portOnly ? 1 : 2;
    if (positional.size() != wanted) {
        if (positional.size() > wanted) {
            // Names the first surplus positional, for example "extra" in "fw.hex COM3 extra".
            error = "too many arguments: " + positional[wanted];
        } else {
            error =
                portOnly ? "a port COMn is needed" : "a firmware FILE and a port COMn are needed";
        }
        return false;
    }
    // For Info readFile is still empty, so file ends up empty.
    out.file = portOnly ? readFile : positional[0];
    // The port is the last positional, so the order is fixed: "COM3 fw.hex" tries "fw.hex" as the
    // port and fails.
    const std::string& portText = positional[wanted - 1];
    // The tests below show what passes: "COM3", "com12" and "255" do, while "COM", "COM0",
    // "COM03", "COM256" and "LPT1" do not.
    if (const auto number = platform::parseComNumber(portText, 255)) {
        out.port = *number;
    } else {
        error = "not a port: " + portText + " (expected COM1 to COM255, or 1 to 255)";
        return false;
    }
    return true;
}

}  // namespace kelofw
