/*
 * Parses the simulator's command line, builds a DeviceSimulator with the chosen log and trace
 * callback, applies status, name, firmware and fault to its model, and registers its
 * pseudo-terminal under a COM number. The main thread then only waits: it blocks SIGINT and
 * SIGTERM before the simulator's thread exists, then takes them with sigwait. When --activity is
 * given it waits with sigtimedwait instead and logs an input change into the model after each wait
 * that runs out. Returning destroys the simulator, which stops its thread.
 */
#include "DeviceSimCli.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DeviceSimulator.h"

namespace {

void printUsage(std::FILE* out) {
    std::fputs(
        "usage: kelo-sim device --com N [options]\n"
        "Plays a running Kelo device on a pseudo-terminal registered as COM N, for\n"
        "Kelo Configuration. Settings, timers and name written to it are kept and read\n"
        "back until it ends. Runs until interrupted (Ctrl+C).\n"
        "\n"
        "  --com N          the COM number to register (Kelo Configuration opens 1 to 9)\n"
        "  --empty-log      start with an empty event log instead of ten days of events\n"
        "  --status HEX     the status byte, e.g. C7 (default)\n"
        "  --name TEXT      the machine name, up to 16 characters\n"
        "  --firmware TEXT  the firmware revision, up to 8 characters\n"
        "  --activity SEC   log an input change every SEC seconds (default: never)\n"
        "  --fault KIND     misbehave on every request: silence, short, unknown-code\n"
        "  --trace          print every request received\n"
        "  --help           show this text\n",
        out);
}

struct Settings {
    int com = 0;
    bool emptyLog = false;
    // -1 means the option was not given, so the model's own status byte stays.
    int status = -1;
    const char* name = nullptr;
    const char* firmware = nullptr;
    // Zero means no periodic activity; parseArguments accepts 1 to 86400 seconds.
    int activitySeconds = 0;
    devicesim::Fault fault = devicesim::Fault::None;
    bool trace = false;
};

// Accepts only a whole string that strtol reads in the given base, with no trailing characters and
// within low..high; on failure value is left untouched. In base 16 "C7" gives 199, while "C7x", an
// empty string or an out-of-range number is refused.
bool parseInt(const char* text, int base, int low, int high, int& value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, base);
    if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// Only three of the model's faults can be chosen here; HangUp is not offered.
bool parseFault(const std::string& text, devicesim::Fault& fault) {
    if (text == "silence") {
        fault = devicesim::Fault::Silence;
    } else if (text == "short") {
        fault = devicesim::Fault::ShortReply;
    } else if (text == "unknown-code") {
        fault = devicesim::Fault::UnknownReplyCode;
    } else {
        return false;
    }
    return true;
}

// No exit status is negative, so -1 can mean "keep going".
constexpr int kRun = -1;

// kRun when the simulator is to run, else the status to exit with.
int parseArguments(int argc, char** argv, Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // The next argument, if any, is the candidate value; needValue consumes it only when it is
        // present and valid.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // On success this moves i past the value, so the loop does not read the value as an
        // option.
        const auto needValue = [&](bool valid) {
            if (value == nullptr || !valid) {
                std::fprintf(stderr, "kelo-sim device: %s needs a valid value\n", option.c_str());
                return false;
            }
            ++i;
            return true;
        };
        bool good = true;
        if (option == "--help" || option == "-h") {
            printUsage(stdout);
            return 0;
        } else if (option == "--com") {
            // The range starts at 1, so a settings.com still 0 after the loop means --com was
            // never given.
            good = needValue(value && parseInt(value, 10, 1, 255, settings.com));
        } else if (option == "--empty-log") {
            settings.emptyLog = true;
        } else if (option == "--status") {
            good = needValue(value && parseInt(value, 16, 0, 255, settings.status));
        } else if (option == "--name") {
            // The limits match the 16-character name and the 8-character revision that the model's
            // frames carry.
            good = needValue(value && std::strlen(value) <= 16);
            settings.name = value;
        } else if (option == "--firmware") {
            good = needValue(value && std::strlen(value) <= 8);
            settings.firmware = value;
        } else if (option == "--activity") {
            good = needValue(value && parseInt(value, 10, 1, 86400, settings.activitySeconds));
        } else if (option == "--fault") {
            good = needValue(value && parseFault(value, settings.fault));
        } else if (option == "--trace") {
            settings.trace = true;
        } else {
            std::fprintf(stderr, "kelo-sim device: unknown option %s\n", option.c_str());
            good = false;
        }
        if (!good) {
            printUsage(stderr);
            return 2;
        }
    }
    // Checked after the loop, so --com may appear anywhere and --help still exits with 0 without
    // it.
    if (settings.com == 0) {
        std::fputs("kelo-sim device: --com N is required\n", stderr);
        printUsage(stderr);
        return 2;
    }
    return kRun;
}

void traceRequest(const devicesim::Request& request, std::size_t answered) {
    std::string line = "request";
    // Room for a space, two hex digits and the terminating null.
    char hex[4];
    for (const std::uint8_t byte : request) {
        std::snprintf(hex, sizeof hex, " %02X", byte);
        line += hex;
    }
    // answered is the byte count of the answer; zero covers both silence and a dropped line.
    line += answered == 0 ? "  (no answer)\n" : "  answered\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int runDeviceSimulator(int argc, char** argv) {
    Settings settings;
    if (const int status = parseArguments(argc, argv, settings); status != kRun) {
        return status;
    }

    // Block the stop signals before the simulator's thread starts, so that only
    // the wait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads created afterwards inherit the blocked set, so this must come before the simulator
    // is constructed.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devicesim::DeviceSimulator::Options options;
    options.seedLog = !settings.emptyLog;
    if (settings.trace) {
        options.onRequest = traceRequest;
    }
    devicesim::DeviceSimulator simulator(options);
    if (!simulator.ok()) {
        std::fprintf(stderr, "kelo-sim device: %s\n", simulator.error().c_str());
        return 1;
    }
    simulator.withDevice([&](devicesim::DeviceModel& device) {
        if (settings.status >= 0) {
            device.status = static_cast<std::uint8_t>(settings.status);
        }
        if (settings.name) {
            device.name = settings.name;
        }
        if (settings.firmware) {
            device.firmwareRev = settings.firmware;
        }
        // With the default count of -1 a chosen fault applies to every request; Fault::None leaves
        // the model answering normally.
        device.setFault(settings.fault);
    });
    if (!simulator.registerAs(settings.com)) {
        std::fprintf(stderr, "kelo-sim device: could not register COM%d for %s: %s\n", settings.com,
                     simulator.slavePath().c_str(), simulator.registrationError().c_str());
        return 1;
    }
    // Reports the COM number and the pseudo-terminal path on standard output.
    std::printf("COM%d %s\n", settings.com, simulator.slavePath().c_str());
    if (settings.com > 9) {
        std::fputs("note: Kelo Configuration opens only COM1 to COM9\n", stdout);
    }
    std::fflush(stdout);

    // Bit 0x04 is case closed and 0x01 is PIR, so the logged inputs alternate between 05 and 04.
    std::uint8_t inputs = 0x04;  // case closed
    for (;;) {
        int signal = 0;
        if (settings.activitySeconds > 0) {
            timespec wait{settings.activitySeconds, 0};
            // Returns the signal number when SIGINT or SIGTERM arrives and -1 when the wait runs
            // out, which is the cue to log activity.
            signal = sigtimedwait(&stopSignals, nullptr, &wait);
            if (signal < 0) {
                // Someone walks past: the PIR input changes and the device logs it.
                inputs ^= 0x01;
                simulator.withDevice([&](devicesim::DeviceModel& device) {
                    device.addEvent(device.clock(), devicesim::EventCode::InputChange, inputs);
                });
                continue;
            }
        } else if (sigwait(&stopSignals, &signal) != 0) {
            // A failed sigwait is retried rather than taken as a stop.
            continue;
        }
        // Only a received stop signal gets here.
        break;
    }
    return 0;
}
