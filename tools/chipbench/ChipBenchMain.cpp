// kelo-chipbench: a simulated ATmega168 with the board's bootloader, on a
// pseudo-terminal registered as a COM number, for testing uploads end to end.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ChipBench.h"
#include "FlashFile.h"
#include "StopSignals.h"

namespace {

// The usage text: printed to stdout for --help, and to stderr after an argument error, following
// the line that names the error.
constexpr const char* kUsage =
    "usage: kelo-chipbench --com N [--board KELOINT|KELOPWR] [--latency MS]\n"
    "                      [--flash-in FILE] [--flash-out FILE] [--summary FILE]\n"
    "                      [--application] [--rx-fifo N]\n"
    "\n"
    "Runs a simulated ATmega168 at 16 MHz with a board's bootloader in its boot\n"
    "section, in real time, its USART0 on a pseudo-terminal entered in ports.ini as\n"
    "COM N. Runs until SIGINT or SIGTERM, then writes what was asked for and says\n"
    "how many bytes the chip's receiver lost (exit status 1 when any).\n"
    "\n"
    "  --com N          the COM number to take (1 to 255)\n"
    "  --board NAME     whose bootloader: KELOINT (default) or KELOPWR\n"
    "  --latency MS     a USB adapter's latency timer (0 to 100): the chip's bytes\n"
    "                   reach the PC only at its ticks; the PC's go out at once\n"
    "  --flash-in FILE  load this image into the flash first (raw, or Intel HEX\n"
    "                   when the name ends in .hex); the bootloader stays\n"
    "  --flash-out FILE write the flash there at the end (raw, or Intel HEX)\n"
    "  --summary FILE   write the figures of the run there, one NAME=VALUE a line\n"
    "  --application    start the application at 0 instead of the bootloader, as\n"
    "                   the chip does with its boot reset fuse unprogrammed\n"
    "  --rx-fifo N      places in the receive FIFO besides the shift register\n"
    "                   (1 to 16; the ATmega168 has 2)\n";

// True only when the whole text is a decimal integer within [low, high]. For example, "12x" fails
// the end-pointer check, "+5" fails because from_chars takes no plus sign, and "0" fails against
// low 1. Callers must use `out` only on true, since a value out of range is still stored there.
bool parseNumber(const std::string& text, int low, int high, int& out) {
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && parsed.ec == std::errc{} && parsed.ptr == text.data() + text.size() &&
           out >= low && out <= high;
}

// What the command line asked for; an empty path means that file was not asked for.
struct CommandLine {
    chipbench::BenchOptions bench;
    std::string flashIn;
    std::string flashOut;
    std::string summary;
    bool help = false;
};

// --help or -h returns at once, even without --com, and ignores anything after it. --application
// takes no value. Every other option takes the next argument as its value, so an option left last
// is reported as unknown or missing. An unknown option or a value that fails its check stops
// parsing with both named. A repeated option keeps its last value.
bool parseArguments(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            return true;
        }
        if (arg == "--application") {
            out.bench.chip.startApplication = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "unknown option or missing value: " + arg;
            return false;
        }
        // The pre-increment consumes the value, so the loop's own increment moves on to the next
        // option.
        const std::string& value = args[++i];
        int number = 0;
        if (arg == "--com" && parseNumber(value, 1, 255, number)) {
            out.bench.com = number;
        } else if (arg == "--board" && (value == "KELOINT" || value == "KELOPWR")) {
            out.bench.chip.board = value;
        } else if (arg == "--latency" && parseNumber(value, 0, 100, number)) {
            out.bench.latencyMs = number;
        } else if (arg == "--rx-fifo" && parseNumber(value, 1, 16, number)) {
            out.bench.chip.receiveFifoDepth = static_cast<std::size_t>(number);
        } else if (arg == "--flash-in") {
            out.flashIn = value;
        } else if (arg == "--flash-out") {
            out.flashOut = value;
        } else if (arg == "--summary") {
            out.summary = value;
        } else {
            error = "wrong option or value: " + arg + " " + value;
            return false;
        }
    }
    // The COM number stays 0 only when --com was never given, since parseNumber accepts 1 to 255.
    if (out.bench.com == 0) {
        error = "--com N is required";
        return false;
    }
    return true;
}

// Two uppercase hex digits of the low byte: 0xCC gives "CC", and 0x1FF gives "FF". The buffer
// holds both digits and the terminator.
std::string hexByte(unsigned value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

}  // namespace

// Exit status: 2 for a bad command line, 0 for --help. It is 1 when the flash file can't be read,
// the bench can't start, the flash or summary can't be written, the CPU stopped, or the receiver
// overran; otherwise 0.
int main(int argc, char** argv) {
    using namespace chipbench;
    CommandLine commandLine;
    std::string error;
    if (!parseArguments(std::vector<std::string>(argv + 1, argv + argc), commandLine, error)) {
        std::fprintf(stderr, "kelo-chipbench: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (commandLine.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The image must be in ChipOptions before the bench is constructed, because the chip loads it
    // when it is made. readFlashFile is bounded by the flash size.
    if (!commandLine.flashIn.empty()) {
        auto image = readFlashFile(commandLine.flashIn, kChipFlashSize, error);
        if (!image) {
            std::fprintf(stderr, "kelo-chipbench: %s\n", error.c_str());
            return 1;
        }
        commandLine.bench.chip.flashImage = std::move(*image);
    }

    // Signals are caught before the bench runs, so a SIGINT or SIGTERM during run() shows up in
    // platform::stopSignal(), which run's predicate polls.
    platform::catchStopSignals();
    ChipBench bench(commandLine.bench);
    if (!bench.start()) {
        std::fprintf(stderr, "kelo-chipbench: %s\n", bench.error().c_str());
        return 1;
    }
    const BenchOptions& options = commandLine.bench;
    // The first stdout line gives the COM number and the pseudo-terminal's path. The flush makes
    // both lines visible at once even when stdout is a pipe and fully buffered.
    std::printf("COM%d %s\n", options.com, bench.linePath().c_str());
    std::printf("ATmega168 running %s on COM%d, adapter latency %d ms. Ctrl+C stops it.\n",
                options.chip.startApplication ? "the application"
                                              : (options.chip.board + "'s bootloader").c_str(),
                options.com, options.latencyMs);
    std::fflush(stdout);

    // Blocks until a stop signal arrives or the chip's CPU stops.
    bench.run([] { return platform::stopSignal() != 0; });

    ChipSimulation& chip = bench.chip();
    const UsartCounters& counters = chip.usart().counters();
    const PacingFigures& pacing = bench.pacing();
    int status = 0;
    // The flash is written even after a crash. A failure here sets status 1, but the summary and
    // report still follow.
    if (!commandLine.flashOut.empty() &&
        !writeFlashFile(commandLine.flashOut, chip.flash(), error)) {
        std::fprintf(stderr, "kelo-chipbench: %s\n", error.c_str());
        status = 1;
    }
    // "none" when the firmware never set the lock bits through self-programming.
    const std::string lock = chip.lockByte() ? hexByte(*chip.lockByte()) : "none";
    if (!commandLine.summary.empty()) {
        // trunc replaces the summary of any earlier run.
        std::ofstream summary(commandLine.summary, std::ios::trunc);
        summary << "overruns=" << counters.overruns << "\n"
                << "framing_errors=" << counters.framingErrors << "\n"
                << "transmit_collisions=" << counters.transmitCollisions << "\n"
                << "lock_byte=" << lock << "\n"
                << "page_erases=" << chip.pageErases() << "\n"
                << "page_writes=" << chip.pageWrites() << "\n"
                << "bytes_from_pc=" << bench.bytesFromPc() << "\n"
                << "bytes_to_pc=" << bench.bytesToPc() << "\n"
                << "simulated_seconds=" << pacing.simulatedSeconds << "\n"
                << "wall_seconds=" << pacing.wallSeconds << "\n"
                << "max_lag_ms=" << pacing.maxLagMs << "\n"
                << "seconds_behind=" << pacing.secondsBehind << "\n"
                << "pc_answer_seconds=" << pacing.pcAnswerSeconds << "\n"
                << "cpu_stopped=" << (bench.cpuStopped() ? 1 : 0) << "\n";
        // Checked once after all the writes, so this catches a file that could not be opened as
        // well as a failed write.
        if (!summary) {
            std::fprintf(stderr, "kelo-chipbench: cannot write %s\n", commandLine.summary.c_str());
            status = 1;
        }
    }
    std::printf("Receiver overruns: %llu, lock byte: %s\n",
                static_cast<unsigned long long>(counters.overruns), lock.c_str());
    std::printf("Simulated %.2f s in %.2f s; behind the wall clock by up to %.1f ms\n",
                pacing.simulatedSeconds, pacing.wallSeconds, pacing.maxLagMs);
    // Lagging is only a warning; it never changes the exit status.
    if (pacing.secondsBehind > 0) {
        std::fprintf(stderr,
                     "kelo-chipbench: the simulation fell more than 1 ms behind the wall clock "
                     "for %.2f s (at most %.1f ms): the machine is too busy\n",
                     pacing.secondsBehind, pacing.maxLagMs);
    }
    if (bench.cpuStopped()) {
        std::fprintf(stderr, "kelo-chipbench: the chip's CPU stopped (a crash)\n");
        status = 1;
    }
    if (counters.overruns > 0) {
        std::fprintf(stderr, "kelo-chipbench: the chip's receiver overflowed %llu times\n",
                     static_cast<unsigned long long>(counters.overruns));
        status = 1;
    }
    return status;
}
