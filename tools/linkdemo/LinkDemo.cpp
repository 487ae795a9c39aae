// kelo-link-demo: connects to a Kelo device (or kelo-sim) with the real link
// engine and prints what it learns of the device: the link's status, the
// status lamps, the settings, and the newest events.
//
//   kelo-link-demo COM4 [--fluid-cal] [--tick MS] [--timeout S]
//   kelo-link-demo --version
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ComNumber.h"
#include "KeloVersion.h"
#include "LinkEngine.h"

namespace {

// Passed to parseComNumber as the upper bound for the port number.
constexpr int kHighestPort = 9;  // the link opens COM1 to COM9

struct Options {
    int port = 0;
    bool fluidCal = false;
    int tickMs = devicelink::LinkEngine::kLinkTickMilliseconds;
    int timeoutSeconds = 90;
};

// Any argument that is not an option is read as the COM number, a later one replacing an earlier
// one; --tick or --timeout as the last argument has no value and is not taken as an option.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fluid-cal") {
            options.fluidCal = true;
        } else if (arg == "--tick" && i + 1 < argc) {
            options.tickMs = std::atoi(argv[++i]);
        } else if (arg == "--timeout" && i + 1 < argc) {
            options.timeoutSeconds = std::atoi(argv[++i]);
        } else if (const auto number = platform::parseComNumber(arg, kHighestPort)) {
            options.port = *number;
        } else {
            return false;
        }
    }
    // atoi gives 0 for text that is not a number, so "--tick abc" fails here and main prints the
    // usage; a port of 0 means none was given.
    return options.port > 0 && options.tickMs > 0 && options.timeoutSeconds > 0;
}

// The lines of the events read, as the window's event list shows them.
class EventLines : public devicelink::DeviceListener {
public:
    // Each event adds one or two lines, the detail line only when it has text.
    void eventRead(const devicelink::LogEvent& event) override {
        lines.push_back(event.decoded.mainLine);
        if (!event.decoded.detailLine.empty()) {
            lines.push_back(event.decoded.detailLine);
        }
    }
    std::vector<std::string> lines;
};

void printDevice(const devicelink::DeviceState& device, const std::vector<std::string>& events) {
    const auto mark = [&](int mask) {
        // A lamp shows lit only when a status byte has been read and has the bit set, so before
        // any status reply every lamp shows "( )".
        return device.statusByte && (*device.statusByte & mask) != 0 ? "(*)" : "( )";
    };
    namespace bit = devicelink::StatusByte;
    const devicelink::SettingsRecord& settings = device.settings;
    std::printf("\n%s\n", devicelink::statusLineText(device.link).c_str());
    std::printf("Firmware %s   Machine name \"%s\"\n", device.firmwareRev.c_str(),
                settings.name.c_str());
    std::printf(
        "%s BattOk  %s MainsOk  %s Ready  %s Heat  %s HtError  %s LowOk  %s FluidOk  %s SysOk\n",
        mark(bit::kBattOk), mark(bit::kMainsOk), mark(bit::kReady), mark(bit::kHeat),
        mark(bit::kHtError), mark(bit::kLowOk), mark(bit::kFluidOk), mark(bit::kSysOk));
    std::printf("Address %d  Retrig %d s  BackStop %d min  Run %d s\n", settings.address,
                settings.retrig, settings.backStop, settings.run);
    std::printf("%s   %s\n", devicelink::clockText(device.clock).c_str(),
                devicelink::serviceDueText(device.serviceDate).c_str());
    std::printf("Events (%zu lines):\n", events.size());
    for (const auto& line : events) {
        std::printf("  %s\n", line.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kelo-link-demo %s\n", kKeloSuiteVersion);
        return 0;
    }
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs("usage: kelo-link-demo COMn [--fluid-cal] [--tick MS] [--timeout S]\n", stderr);
        return 2;
    }
    devicelink::FixedRequestValues values(options.port);
    devicelink::LinkEngine engine(values);
    EventLines events;
    engine.addListener(events);
    engine.setFluidCal(options.fluidCal);
    engine.startConnection(options.fluidCal);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Both schedules start at the start time, so the first pass runs a connect tick and a link
    // tick at once.
    auto nextLinkTick = start;
    auto nextConnectTick = start;
    std::string shownStatus;
    int idleCycles = 0;  // the connection's requests are done at the first idle tick
    while (Clock::now() - start < std::chrono::seconds(options.timeoutSeconds)) {
        const auto now = Clock::now();
        if (now >= nextConnectTick) {
            engine.onConnectTick();
            // Advanced from the schedule, not from now, so ticks keep a fixed grid; if the loop
            // falls behind, the missed ticks run on later passes without sleeping.
            nextConnectTick +=
                std::chrono::milliseconds(devicelink::LinkEngine::kConnectTickMilliseconds);
        }
        if (now >= nextLinkTick) {
            // The idle check is made before the tick: the port is open, no reply is awaited and no
            // command is queued.
            if (engine.portOpen() && engine.replyWait() == 0 && engine.commands().count() == 0) {
                ++idleCycles;
            }
            engine.onLinkTick();
            nextLinkTick += std::chrono::milliseconds(options.tickMs);
        }
        const std::string status = devicelink::statusLineText(engine.device().link);
        // Printed only when the text changes, and flushed so it shows at once even when output is
        // piped.
        if (status != shownStatus) {
            std::printf("%s\n", status.c_str());
            std::fflush(stdout);
            shownStatus = status;
        }
        // Two poll cycles after the connection's requests show the device clock.
        if (idleCycles >= 3 || (!engine.portOpen() && !engine.connecting())) {
            // Also ends when the port is closed and no connection is under way, so the device is
            // printed with whatever was learned.
            break;
        }
        // Sleeps until the earlier of the two deadlines.
        std::this_thread::sleep_until(std::min(nextLinkTick, nextConnectTick));
    }
    printDevice(engine.device(), events.lines);
    engine.shutdown();
    // Exit status 0 only when a status byte was read; a timeout or an ended connection without one
    // gives 1.
    return engine.device().statusByte ? 0 : 1;
}
