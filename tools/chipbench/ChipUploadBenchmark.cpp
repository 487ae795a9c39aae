// Full uploads of an 11 KB firmware with kelofw-cli into the chip bench, behind
// adapters of 0, 1 and 16 ms latency, one command at a time (once) against the
// command window (--repeat times): wall time against the line-rate floors,
// receiver overruns and pages read again. Prints a table; takes about half an
// hour with the default ten repetitions, most of it one command at a time
// behind the 16 ms adapter.
//
// Floors: stop-and-wait is every command's bytes and its reply's at the line
// rate one after the other, plus the page erases and writes; full-duplex is
// the busier direction's bytes over the whole run. Programming is busiest
// towards the chip and the read-back towards the PC, so no sender reaches the
// whole-run figure; "by phase" adds up the busier direction of each phase and
// the page erases and writes, which nothing can overlap.
//
//   kelo_chipbench_benchmark [--repeat N] [--latencies 0,1,16] [--window W]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChipSimulation.h"
#include "FlashFile.h"
#include "UploadTraffic.h"
#include "testing/ChipBenchProcess.h"
#include "testing/TempConfigHome.h"
#include "testing/TestFirmware.h"
#include "testing/UploadWindow.h"

namespace {

using namespace chipbench;

constexpr std::size_t kFirmwareBytes = 11 * 1024;
constexpr int kCom = 7;
constexpr double kByteSeconds = 10.0 / 19200;

struct RunResult {
    double seconds = 0;
    bool uploaded = false;  // exit status 0 and the flash as uploaded
    unsigned long long overruns = 0;
    int rereads = 0;
};

int linesContaining(const std::string& text, const std::string& word) {
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        count += line.find(word) != std::string::npos ? 1 : 0;
    }
    return count;
}

RunResult uploadOnce(const std::string& folder, const std::string& hexFile,
                     const std::vector<std::uint8_t>& expected, int latencyMs, int window) {
    const std::string flashOut = folder + "/flash.bin", summaryPath = folder + "/summary.txt";
    testing::ChipBenchProcess bench(
        KELO_CHIPBENCH_PATH,
        {"--com", std::to_string(kCom), "--latency", std::to_string(latencyMs), "--flash-out",
         flashOut, "--summary", summaryPath},
        folder);
    RunResult result;
    if (!bench.started()) {
        std::fprintf(stderr, "the chip bench did not start: %s\n", bench.output().c_str());
        return result;
    }
    std::vector<std::string> args{hexFile, "COM" + std::to_string(kCom), "--yes"};
    if (window > 1) {
        args.insert(args.end(), {"--window", std::to_string(window)});
    }
    const auto start = std::chrono::steady_clock::now();
    const testing::ProgramRun cli = testing::runProgram(KELOFW_CLI_PATH, args, folder);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench.stop();
    // The uploader's note of a page read again one command at a time.
    result.rereads = linesContaining(cli.out + cli.err, "again, one command at a time");
    const auto summary = testing::readSummary(summaryPath);
    result.overruns = summary.count("overruns") ? std::stoull(summary.at("overruns")) : 0;
    std::string error;
    const auto flash = readFlashFile(flashOut, kChipFlashSize, error);
    result.uploaded =
        cli.status == 0 && flash && std::equal(expected.begin(), expected.end(), flash->begin());
    if (cli.status != 0) {
        std::fprintf(stderr, "kelofw-cli failed (latency %d ms, window %d):\n%s%s\n", latencyMs,
                     window, cli.out.c_str(), cli.err.c_str());
    }
    return result;
}

std::vector<int> parseList(const std::string& text) {
    std::vector<int> values;
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        values.push_back(std::stoi(item));
    }
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 10;
    int window = testing::kUploadCommandWindow;
    std::vector<int> latencies{0, 1, 16};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--repeat") {
            repeat = std::stoi(value);
        } else if (option == "--window") {
            window = std::stoi(value);
        } else if (option == "--latencies") {
            latencies = parseList(value);
        } else {
            std::fprintf(stderr, "usage: %s [--repeat N] [--latencies 0,1,16] [--window W]\n",
                         argv[0]);
            return 2;
        }
    }

    platform::testing::TempConfigHome home;
    const testing::TestFirmware firmware = testing::checksumApplicationPaddedTo(kFirmwareBytes);
    const std::string hexFile = home.root() + "/firmware.hex";
    std::ofstream(hexFile, std::ios::binary) << firmware.intelHex();
    const std::vector<std::uint8_t> expected = firmware.applicationArea();

    const auto phases = uploadTraffic(expected, kPageBusyMs / 1000);
    const UploadFloors floors = uploadFloors(phases, kByteSeconds);
    std::printf(
        "Firmware: %zu bytes; line 19200 baud 8N1 (%.1f us a byte); page erase or write "
        "%.1f ms\n",
        kFirmwareBytes, kByteSeconds * 1e6, kPageBusyMs);
    for (const PhaseTraffic& phase : phases) {
        std::printf("  %-19s to chip %6llu B, from chip %6llu B, busy %.3f s\n", phase.name.c_str(),
                    static_cast<unsigned long long>(phase.toChip),
                    static_cast<unsigned long long>(phase.fromChip), phase.busySeconds);
    }
    std::printf(
        "Floors: stop-and-wait %.2f s, full-duplex (whole run) %.2f s, full-duplex by "
        "phase %.2f s\n\n",
        floors.stopAndWait, floors.fullDuplex, floors.fullDuplexByPhase);

    std::printf("%-8s %-8s %-5s %-22s %-9s %-9s %-9s %-9s %-8s %s\n", "latency", "window", "runs",
                "wall s (mean, min-max)", "x s&w", "x f-d", "x phase", "overruns", "re-reads",
                "uploaded");
    for (const int latency : latencies) {
        for (const int w : {1, window}) {
            const int runs = w == 1 ? 1 : repeat;
            double sum = 0, low = 1e9, high = 0;
            unsigned long long overruns = 0;
            int rereads = 0, uploaded = 0;
            for (int run = 0; run < runs; ++run) {
                const RunResult result = uploadOnce(home.root(), hexFile, expected, latency, w);
                sum += result.seconds;
                low = std::min(low, result.seconds);
                high = std::max(high, result.seconds);
                overruns += result.overruns;
                rereads += result.rereads;
                uploaded += result.uploaded ? 1 : 0;
            }
            const double mean = sum / runs;
            char wall[40];
            std::snprintf(wall, sizeof wall, "%.2f (%.2f-%.2f)", mean, low, high);
            std::printf("%-8s %-8d %-5d %-22s %-9.3f %-9.3f %-9.3f %-9llu %-8d %d/%d\n",
                        (std::to_string(latency) + " ms").c_str(), w, runs, wall,
                        mean / floors.stopAndWait, mean / floors.fullDuplex,
                        mean / floors.fullDuplexByPhase, overruns, rereads, uploaded, runs);
            std::fflush(stdout);
        }
    }
    return 0;
}
