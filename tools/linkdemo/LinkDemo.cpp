// kelo-link-demo: connects to a Kelo device (or kelo-sim) with the real link
// engine and prints what the window would show: the status line, the status
// indicators, the settings, and the newest events.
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

#include "ComNumber.h"
#include "KeloVersion.h"
#include "LinkEngine.h"
#include "MemoryControls.h"

using devicelink::ControlId;

namespace {

constexpr int kHighestPort = 9;  // the link opens COM1 to COM9

struct Options {
    int port = 0;
    bool fluidCal = false;
    int tickMs = devicelink::LinkEngine::kLinkTickMilliseconds;
    int timeoutSeconds = 90;
};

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
    return options.port > 0 && options.tickMs > 0 && options.timeoutSeconds > 0;
}

void printWindow(const devicelink::MemoryControls& window, const devicelink::LinkEngine& engine) {
    const auto mark = [&](ControlId id) { return window.isChecked(id) ? "(*)" : "( )"; };
    std::printf("\n%s\n", window.text(ControlId::StatusLine).c_str());
    std::printf("Firmware %s   Machine name \"%s\"\n", engine.firmwareRev().c_str(),
                window.text(ControlId::MachineName).c_str());
    std::printf(
        "%s BattOk  %s MainsOk  %s Ready  %s Heat  %s HtError  %s LowOk  %s FluidOk  %s SysOk\n",
        mark(ControlId::BattOk), mark(ControlId::MainsOk), mark(ControlId::Ready),
        mark(ControlId::Heat), mark(ControlId::HtError), mark(ControlId::LowOk),
        mark(ControlId::FluidOk), mark(ControlId::SysOk));
    std::printf("Address %s  Retrig %s s  BackStop %s min  Run %s s\n",
                window.text(ControlId::Address).c_str(), window.text(ControlId::Retrig).c_str(),
                window.text(ControlId::BackStop).c_str(), window.text(ControlId::Run).c_str());
    std::printf("%s   %s\n", window.text(ControlId::ClockText).c_str(),
                window.text(ControlId::ServiceText).c_str());
    const auto& lines = window.lines(ControlId::EventList);
    std::printf("Events (%zu lines):\n", lines.size());
    for (const auto& line : lines) {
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
    devicelink::MemoryControls window;
    window.applyDefaults();
    window.setText(ControlId::StatusLine, devicelink::kStatusStopped);
    window.fields().commPort = options.port;
    window.setChecked(ControlId::FluidCal, options.fluidCal);
    devicelink::LinkEngine engine(window);
    engine.startConnection(options.fluidCal);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto nextLinkTick = start;
    auto nextConnectTick = start;
    std::string shownStatus;
    int idleCycles = 0;  // the connection's requests are done at the first idle tick
    while (Clock::now() - start < std::chrono::seconds(options.timeoutSeconds)) {
        const auto now = Clock::now();
        if (now >= nextConnectTick) {
            engine.onConnectTick();
            nextConnectTick +=
                std::chrono::milliseconds(devicelink::LinkEngine::kConnectTickMilliseconds);
        }
        if (now >= nextLinkTick) {
            if (engine.portOpen() && engine.replyWait() == 0 && engine.commands().count() == 0) {
                ++idleCycles;
            }
            engine.onLinkTick();
            nextLinkTick += std::chrono::milliseconds(options.tickMs);
        }
        const std::string status = window.text(ControlId::StatusLine);
        if (status != shownStatus) {
            std::printf("%s\n", status.c_str());
            std::fflush(stdout);
            shownStatus = status;
        }
        // Two poll cycles after the connection's requests show the device clock.
        if (idleCycles >= 3 || (!engine.portOpen() && !engine.connecting())) {
            break;
        }
        std::this_thread::sleep_until(std::min(nextLinkTick, nextConnectTick));
    }
    printWindow(window, engine);
    engine.shutdown();
    return engine.statusByte() ? 0 : 1;
}
