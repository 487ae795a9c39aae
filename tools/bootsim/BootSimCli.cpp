/*
 * Runs the bootloader simulator from the command line. parseBootSimArguments() turns the arguments
 * into BootSimOptions, stopping at the first bad one with a message, and runBootloaderSimulator()
 * blocks the stop signals, starts a BootSimulator, and prints its COM number and path. It then
 * waits for Ctrl+C, SIGTERM, SIGHUP or the simulator ending on its own, stops the simulator, and
 * reports the per-letter command counts. Exit status is 2 for bad arguments, 1 when the simulator
 * fails to start or the receiver overflowed, and 0 otherwise.
 */
#include "BootSimCli.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <thread>

namespace bootsim {

namespace {

constexpr const char* kUsage =
    "usage: kelo-sim boot --com N [--board KELOINT|KELOPWR] [faults] [--paced]\n"
    "                     [--latency MS] [--hardware] [--log FILE]\n"
    "\n"
    "Plays a Kelo board's bootloader (ATmega168, 19200 baud) on a pseudo-terminal\n"
    "and enters it in the port registry as COM N, so that kelofw and kelofw-cli can\n"
    "upload to it. Its flash stays as the uploads of one run leave it. Runs until\n"
    "interrupted (Ctrl+C), then lists the commands it took and gives the number back\n"
    "as it was.\n"
    "\n"
    "  --com N              the COM number to take (1 to 255); a number that a real\n"
    "                       device present now holds is refused\n"
    "  --board NAME         what \"S\" answers: KELOINT (default) or KELOPWR\n"
    "  --log FILE           add every command taken to FILE, one line each: its\n"
    "                       letter and argument bytes in hexadecimal (\"A 01 00\")\n"
    "  --paced              every byte costs its time at 19200 baud, as on a real line\n"
    "  --latency MS         play a USB serial adapter too: the board's bytes wait for\n"
    "                       its next tick, every MS milliseconds (0 to 100; 1 for a\n"
    "                       low-latency setting, 16 for an adapter ignoring it), and\n"
    "                       reach the PC in a burst; the PC's bytes go out at once;\n"
    "                       implies --paced\n"
    "  --hardware           play the board's hardware too: its receiver holds three\n"
    "                       unread bytes (a two-byte FIFO and the shift register) and\n"
    "                       loses a byte whose start bit finds them taken (an overrun,\n"
    "                       counted and reported at exit; the board then misreads the\n"
    "                       commands, as a real one would); its transmitter holds two\n"
    "                       (the data register and the shift register) and the board\n"
    "                       waits for room before each reply byte, reading nothing\n"
    "                       meanwhile; a page write takes 4.5 ms and the erase 9 ms a\n"
    "                       page, reading nothing meanwhile either; implies --paced\n"
    "\n"
    "Faults (each may be given more than once; L is a command letter, N counts from 1):\n"
    "  --no-reply L:N       take the Nth command L but never answer it\n"
    "  --wrong-reply L:N    answer the Nth command L with '?' as its first byte\n"
    "  --stall L:N          take the Nth command L, then answer nothing any more\n"
    "  --stray L:N          send a stray 0x0D right after the answer to the Nth L\n"
    "  --signature XXYYZZ   answer \"s\" with these three bytes (default 06941E)\n"
    "  --bad-flash OFFSET   the flash byte at OFFSET reads back with bit 0 flipped\n"
    "  --hang-up-after N    close the line when a command follows N commands\n"
    "\n"
    "Examples:\n"
    "  kelo-sim boot --com 5\n"
    "  kelo-sim boot --com 5 --board KELOPWR --no-reply e:1\n";

bool parseNumber(const std::string& text, int low, int high, int& out) {
    // Needs the whole text consumed and the value in [low, high]: "3x" fails the end check, and
    // "-1" parses but fails the range.
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), out);
    return parsed.ec == std::errc{} && parsed.ptr == text.data() + text.size() && !text.empty() &&
           out >= low && out <= high;
}

bool parseSignature(const std::string& text, std::array<std::uint8_t, 3>& out) {
    if (text.size() != 6) {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        unsigned value = 0;
        const char* begin = text.data() + 2 * i;
        // Each pair of hex digits is one byte, first byte first, in either case: "1e9406" gives
        // 0x1E, 0x94, 0x06; a sign or "0x" prefix fails the end check.
        const auto parsed = std::from_chars(begin, begin + 2, value, 16);
        if (parsed.ec != std::errc{} || parsed.ptr != begin + 2) {
            return false;
        }
        out[i] = static_cast<std::uint8_t>(value);
    }
    return true;
}

}  // namespace

std::string commandCounts(const std::string& log) {
    std::string counts;
    std::string seen;
    for (const char command : log) {
        // Each letter is counted once, at its first appearance, by a count over the whole log:
        // "SsSs" gives "S 2, s 2".
        if (seen.find(command) != std::string::npos) {
            continue;
        }
        seen += command;
        const auto times = std::count(log.begin(), log.end(), command);
        char name[8] = {command, 0};
        // Control bytes and space print as hex; where char is signed, bytes from 0x80 are negative
        // and also pass this test, and the unsigned cast prints them as 0x80 to 0xFF, which fits
        // the eight-byte buffer.
        if (command <= ' ' || command >= 0x7F) {
            std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned char>(command));
        }
        counts += (counts.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(times);
    }
    return counts.empty() ? "none" : counts;
}

bool parseBootSimArguments(const std::vector<std::string>& args, BootSimCommandLine& out,
                           std::string& error) {
    // Starts from default options; repeating a value option keeps its last value, while fault
    // options accumulate in order.
    out = {};
    bool haveCom = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help wins over anything after it, but an error earlier in the list has already returned
        // false.
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            return true;
        }
        if (arg == "--paced") {
            out.options.paced = true;
            continue;
        }
        if (arg == "--hardware") {
            out.options.hardware = true;
            continue;
        }
        // Every flag not handled above takes a value, so an unknown flag at the very end gets this
        // message rather than "unknown option".
        if (i + 1 >= args.size()) {
            error = "unknown option or missing value: " + arg;
            return false;
        }
        // The value is consumed even when the option turns out unknown, so "--frobnicate 1" fails
        // once, on the flag.
        const std::string& value = args[++i];
        int number = 0;
        if (arg == "--com") {
            if (!parseNumber(value, 1, 255, number)) {
                error = "--com needs a number from 1 to 255, not " + value;
                return false;
            }
            out.options.com = number;
            haveCom = true;
        } else if (arg == "--board") {
            if (value != "KELOINT" && value != "KELOPWR") {
                error = "--board is KELOINT or KELOPWR, not " + value;
                return false;
            }
            out.options.board = value;
        } else if (arg == "--log") {
            out.options.commandLogFile = value;
        } else if (arg == "--latency") {
            if (!parseNumber(value, 0, 100, number)) {
                error = "--latency needs milliseconds from 0 to 100, not " + value;
                return false;
            }
            out.options.latencyMs = number;
        } else if (arg == "--no-reply" || arg == "--wrong-reply" || arg == "--stray" ||
                   arg == "--stall") {
            // The kind is chosen from the flag name; parseCommandFault() then fills the fault byte
            // from the kind.
            const auto kind = arg == "--no-reply"      ? CommandFault::Kind::NoReply
                              : arg == "--wrong-reply" ? CommandFault::Kind::WrongByte
                              : arg == "--stall"       ? CommandFault::Kind::Stall
                                                       : CommandFault::Kind::StrayByte;
            const auto fault = parseCommandFault(kind, value);
            if (!fault) {
                error = arg + " needs LETTER:N, e.g. c:3, not " + value;
                return false;
            }
            out.options.faults.commands.push_back(*fault);
        } else if (arg == "--signature") {
            if (!parseSignature(value, out.options.faults.signature)) {
                error = "--signature needs six hex digits, e.g. 06941E, not " + value;
                return false;
            }
        } else if (arg == "--bad-flash") {
            // The offset must lie inside the flash: 0 to 16383.
            if (!parseNumber(value, 0, static_cast<int>(kFlashSize) - 1, number)) {
                error = "--bad-flash needs an offset from 0 to 16383, not " + value;
                return false;
            }
            out.options.faults.badFlashOffset = number;
        } else if (arg == "--hang-up-after") {
            // Zero is accepted and makes the very first byte close the line.
            if (!parseNumber(value, 0, 1'000'000, number)) {
                error = "--hang-up-after needs a count, not " + value;
                return false;
            }
            out.options.faults.hangUpAfter = number;
        } else {
            error = "unknown option: " + arg;
            return false;
        }
    }
    // --com is the only required option, so an empty argument list fails here.
    if (!haveCom) {
        error = "--com N is required";
        return false;
    }
    return true;
}

}  // namespace bootsim

int runBootloaderSimulator(int argc, char** argv) {
    using namespace bootsim;
    // Drops the program name; the parser sees only the arguments after it.
    const std::vector<std::string> args(argv + 1, argv + argc);
    BootSimCommandLine commandLine;
    std::string error;
    if (!parseBootSimArguments(args, commandLine, error)) {
        std::fprintf(stderr, "kelo-sim boot: %s\n%s", error.c_str(), kUsage);
        // Prints the reason followed by the full usage text to stderr.
        return 2;
    }
    if (commandLine.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // The signals are taken by sigwait below, in this thread only; the simulator's
    // thread inherits the mask and never sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Constructed after the mask is set so that any thread it starts inherits the blocked signals.
    BootSimulator simulator(commandLine.options);
    if (!simulator.start()) {
        std::fprintf(stderr, "kelo-sim boot: %s\n", simulator.error().c_str());
        return 1;
    }
    std::printf("COM%d %s\n", simulator.com(), simulator.slavePath().c_str());
    const BootSimOptions& options = commandLine.options;
    std::string how;
    // Pacing is implied by --latency or --hardware, so any of the three reports the baud rate.
    if (options.paced || options.hardware || options.latencyMs > 0) {
        how = " at 19200 baud";
    }
    if (options.latencyMs > 0) {
        how += ", behind an adapter with " + std::to_string(static_cast<int>(options.latencyMs)) +
               " ms latency";
    }
    if (options.hardware) {
        how += ", with the board's receiver and busy times";
    }
    std::printf("Bootloader %s answering on COM%d%s. Ctrl+C stops it.\n", options.board.c_str(),
                simulator.com(), how.c_str());
    std::fflush(stdout);

    // The simulator's thread ends by itself on a hang-up fault or a failing line:
    // turn that into a signal too, so that the program does not wait forever.
    std::thread watcher([&simulator] {
        // After a user stop this SIGHUP finds every thread blocking it and stays pending, so it
        // does not end the process.
        simulator.waitUntilFinished();
        ::kill(::getpid(), SIGHUP);
    });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    // Checked before stop() so the message reflects why the wait ended.
    if (simulator.hungUp()) {
        std::printf("The line hung up as asked.\n");
    }
    simulator.stop();
    // Joined only after stop(), since the watcher returns only once waitUntilFinished() does.
    watcher.join();
    std::printf("Commands taken: %s\n", commandCounts(simulator.commandLog()).c_str());
    if (options.hardware) {
        // An overrun means the uploader sent faster than the board can take: the
        // board misread what followed, so the run does not count as a success.
        std::printf("Receiver overruns: %llu\n",
                    static_cast<unsigned long long>(simulator.overruns()));
        // Overruns are reported only with --hardware, and any at all turn the exit status into 1.
        if (simulator.overruns() > 0) {
            std::fprintf(stderr,
                         "kelo-sim boot: the board's receiver overflowed %llu times; the "
                         "sender kept too many bytes in flight\n",
                         static_cast<unsigned long long>(simulator.overruns()));
            return 1;
        }
    }
    return 0;
}
