// Prints what `kelo-config-cli COMn events --all` costs on a full log; asserts
// nothing. Run it by hand (it takes about five and a half minutes):
//   kelo_config_cli_benchmark [PATH-OF-kelo-config-cli]
//
// The simulated device holds 1360 records, the most its log memory takes. The
// link engine asks for one record every two 120 ms ticks, so the download can
// take no less than 1360 x 240 ms = 326.4 s; the figures are the wall time
// against that floor, the spacing of the requests as the device saw them (the
// tick grid: mean, spread and the drift of the last request from its place on
// the grid), and the tool's CPU time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceSimulator.h"
#include "testing/TempConfigHome.h"

extern char** environ;

namespace {

constexpr int kCom = 8;
constexpr int kRecords = devicesim::DeviceModel::kLogSize / devicesim::DeviceModel::kRecordSize;
constexpr double kRequestSeconds = 0.240;

double secondsBetween(std::chrono::steady_clock::time_point a,
                      std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string tool = argc > 1 ? argv[1] : KELO_CONFIG_CLI_PATH;
    platform::testing::TempConfigHome home;

    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> requestTimes;
    devicesim::DeviceSimulator::Options options;
    options.seedLog = false;
    options.onRequest = [&](const devicesim::Request& request, std::size_t) {
        if (request[2] == 21) {
            std::lock_guard lock(mutex);
            requestTimes.push_back(std::chrono::steady_clock::now());
        }
    };
    devicesim::DeviceSimulator device(options);
    if (!device.ok() || !device.registerAs(kCom)) {
        std::fprintf(stderr, "no simulated device: %s\n", device.error().c_str());
        return 1;
    }
    device.withDevice([](devicesim::DeviceModel& model) {
        const std::uint32_t now = model.clock();
        for (int i = 0; i < kRecords; ++i) {
            model.addEvent(
                now - 60u * static_cast<std::uint32_t>(kRecords - i),
                i % 2 ? devicesim::EventCode::SystemSet : devicesim::EventCode::SystemUnset);
        }
    });

    const std::string output = home.root() + "/log.txt";
    std::vector<std::string> args{
        tool, "COM" + std::to_string(kCom), "events", "--all", "--output", output};
    std::vector<char*> argvChild;
    for (auto& arg : args) {
        argvChild.push_back(arg.data());
    }
    argvChild.push_back(nullptr);
    std::printf("Downloading %d records with %s ...\n", kRecords, tool.c_str());
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argvChild.data(), environ) != 0) {
        std::perror("posix_spawn");
        return 1;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double wall = secondsBetween(start, std::chrono::steady_clock::now());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "kelo-config-cli failed (status %d)\n", status);
        return 1;
    }

    std::ifstream in(output, std::ios::binary);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    const double floor = kRecords * kRequestSeconds;
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("records written           %d (of %d)\n", lines, kRecords);
    std::printf("wall time                 %.1f s\n", wall);
    std::printf("1360 x 240 ms             %.1f s\n", floor);
    std::printf("wall / floor              %.4f\n", wall / floor);
    std::printf("tool CPU time             %.2f s (%.2f %% of the wall time)\n", cpu,
                100.0 * cpu / wall);

    std::lock_guard lock(mutex);
    if (requestTimes.size() >= 2) {
        std::vector<double> gaps;
        for (std::size_t i = 1; i < requestTimes.size(); ++i) {
            gaps.push_back(secondsBetween(requestTimes[i - 1], requestTimes[i]) * 1000);
        }
        const double span = secondsBetween(requestTimes.front(), requestTimes.back());
        // Each request sits on the 120 ms grid of the first; a grid that drifted
        // would move the phase further and further from 0.
        double worstPhase = 0;
        int ticksLost = 0;
        int longGaps = 0;
        for (std::size_t i = 0; i < requestTimes.size(); ++i) {
            const double sinceFirst = secondsBetween(requestTimes.front(), requestTimes[i]) * 1000;
            const double phase = sinceFirst - 120.0 * std::round(sinceFirst / 120.0);
            worstPhase = std::max(worstPhase, std::fabs(phase));
            if (i > 0) {
                const int ticks = static_cast<int>(std::lround(gaps[i - 1] / 120.0));
                if (ticks > 2) {
                    ++longGaps;
                    ticksLost += ticks - 2;
                }
            }
        }
        std::printf("record requests           %zu\n", requestTimes.size());
        std::printf("gap between requests      mean %.3f ms, min %.2f ms, max %.2f ms\n",
                    span * 1000 / static_cast<double>(gaps.size()),
                    *std::min_element(gaps.begin(), gaps.end()),
                    *std::max_element(gaps.begin(), gaps.end()));
        std::printf("largest offset from the 120 ms grid of the first request: %.2f ms\n",
                    worstPhase);
        std::printf(
            "gaps of more than two ticks: %d (%d ticks, %.2f s; late wake-ups on a busy\n"
            "  machine, or a request asked again after its frame was cut)\n",
            longGaps, ticksLost, ticksLost * 0.120);
    }
    return lines == kRecords ? 0 : 1;
}
