// Prints what the command window saves through a USB serial adapter; asserts
// nothing.
//
// Full uploads of one 11 KB firmware (88 programmed pages, all 112 read back:
// 18,808 exchanges) to the simulated board with its hardware (three-byte
// receiver, page write and erase times) at 19200 baud, behind an adapter whose
// bytes cross in bursts at its latency tick: 0 (no adapter), 1 ms (the
// low-latency setting) and 16 ms (an adapter that ignores it). For each, one
// command at a time against --window 32: 32 loads and 3 reads in flight, what
// the board takes.
//
// Floor: every byte of every exchange at the line rate, one after the other,
// which is the best one command at a time can do; a window overlaps the two
// directions and can go below it. The board's own busy time (erase and page
// writes, the same for every row) is shown apart.
//
// Duplex floor: the busier direction's bytes at the line rate, the best any
// window can do.
//
//   kelofw_window_benchmark [--latency MS]... [--window N]...
//   (default: latencies 0, 1 and 16; windows 1 and 32)
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "BootSimulator.h"
#include "ClockTickSource.h"
#include "CommandPipeline.h"
#include "ReplyWait.h"
#include "UploadSequence.h"
#include "testing/TempConfigHome.h"
#include "testing/UploadTestSupport.h"

namespace {

using namespace kelofw;
using bench::SilentView;
using bench::threadCpuSeconds;

struct Figures {
    bool uploaded = false;
    std::string failure;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double floorSeconds = 0;
    double duplexFloorSeconds = 0;
    double busySeconds = 0;
    std::uint64_t overruns = 0;
    int rereads = 0;
    std::size_t exchanges = 0;
};

Figures uploadOnce(const std::string& hexPath, int latencyMs, int window) {
    bootsim::BootSimOptions options;
    options.com = 8;
    options.hardware = true;
    options.latencyMs = latencyMs;
    bootsim::BootSimulator board(options);
    Figures figures;
    if (!board.start()) {
        figures.failure = "cannot start the simulator: " + board.error();
        return figures;
    }
    platform::PortRegistry registry;
    UploaderPort port(registry);
    ClockTickSource ticks;
    ReplyWait wait(port, ticks);
    FlashImage image{};
    SilentView view;
    UploadSequence sequence(image, port, wait, view);
    sequence.setCommandWindow(window);

    const double cpuBefore = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const UploadOutcome outcome = sequence.run(hexPath, options.com);
    const auto wall = std::chrono::steady_clock::now() - start;

    figures.uploaded = outcome == UploadOutcome::Uploaded;
    figures.failure = view.failure;
    figures.wallSeconds = std::chrono::duration<double>(wall).count();
    figures.cpuSeconds = threadCpuSeconds() - cpuBefore;
    figures.floorSeconds = static_cast<double>(board.lineBytes()) * board.byteSeconds();
    const std::uint64_t inbound = board.inboundBytes();
    figures.duplexFloorSeconds =
        static_cast<double>(std::max(inbound, board.lineBytes() - inbound)) * board.byteSeconds();
    figures.busySeconds = board.busySeconds();
    figures.overruns = board.overruns();
    figures.rereads = view.rereads;
    figures.exchanges = board.commandLog().size();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> latencies;
    std::vector<int> windows;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--latency") == 0) {
            latencies.push_back(std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--window") == 0) {
            windows.push_back(std::atoi(argv[i + 1]));
        }
    }
    if (latencies.empty()) {
        latencies = {0, 1, 16};
    }
    if (windows.empty()) {
        windows = {1, kLoadWindow};
    }

    platform::testing::TempConfigHome home;
    FlashImage firmware = testing::sampleFirmware();
    std::fill(firmware.begin() + 88 * kPageSize, firmware.end(), std::uint8_t{0xFF});
    for (int page = 0; page < 88; ++page) {  // every one of the 88 pages holds data
        firmware[static_cast<std::size_t>(page * kPageSize)] = static_cast<std::uint8_t>(page);
    }
    const std::string path = home.root() + "/eleven-kilobytes.hex";
    testing::writeHexFile(path, firmware);

    std::printf(
        "Full uploads at 19200 baud to the simulated board's hardware; window %d keeps "
        "%d loads and %d reads in flight.\n\n",
        kLoadWindow, windowsFor(kLoadWindow).loads, windowsFor(kLoadWindow).reads);
    std::printf(
        "latency  window  exchanges  wall s  floor s  wall/floor  duplex floor s  "
        "wall/duplex  board busy s  uploader CPU s (%% of wall)  overruns  re-reads  result\n");
    bool allUploaded = true;
    for (const int latency : latencies) {
        for (const int window : windows) {
            const Figures f = uploadOnce(path, latency, window);
            allUploaded = allUploaded && f.uploaded && f.overruns == 0;
            std::printf(
                "%4d ms  %6d  %9zu  %6.2f  %7.2f  %10.3f  %14.2f  %11.3f  %12.2f  %14.3f (%5.2f "
                "%%)  %8llu  %8d  %s\n",
                latency, window, f.exchanges, f.wallSeconds, f.floorSeconds,
                f.floorSeconds > 0 ? f.wallSeconds / f.floorSeconds : 0.0, f.duplexFloorSeconds,
                f.duplexFloorSeconds > 0 ? f.wallSeconds / f.duplexFloorSeconds : 0.0,
                f.busySeconds, f.cpuSeconds,
                f.wallSeconds > 0 ? f.cpuSeconds / f.wallSeconds * 100 : 0.0,
                static_cast<unsigned long long>(f.overruns), f.rereads,
                f.uploaded ? "uploaded" : ("FAILED: " + f.failure).c_str());
            std::fflush(stdout);
        }
    }
    return allUploaded ? 0 : 1;
}
