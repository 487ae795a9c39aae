// How far apart the configuration window's requests go out on the line, with
// its real timers against the simulated device: Get All reads one log record
// per two link ticks, so the spacing should be 2 x 120 ms. Prints figures; run
// it by hand: kelo_link_timing_benchmark [records]
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "ConfigProfile.h"
#include "ConfigWindow.h"
#include "DeviceSimulator.h"
#include "Frames.h"
#include "LinkEngine.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempConfigHome.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDeviceCom = 3;

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the window be built without a display; a platform already set in
    // the environment is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    // There are at least two requests, so there is at least one gap. With no argument, 101
    // requests give 100 gaps. A non-number makes atoi return 0, which becomes 2.
    const int records = argc > 1 ? std::max(2, std::atoi(argv[1])) : 101;

    platform::testing::TempConfigHome home;
    std::mutex mutex;
    std::vector<Clock::time_point> sent;
    devicesim::DeviceSimulator::Options options;
    // The simulator calls this for each request it gets. Byte 2 carries the command code, and only
    // log record reads are stamped. The mutex guards `sent`, which this hook fills while the main
    // loop reads it.
    options.onRequest = [&](const devicesim::Request& request, std::size_t) {
        if (request[2] == devicelink::ReadLogRecord) {
            std::lock_guard lock(mutex);
            sent.push_back(Clock::now());
        }
    };
    devicesim::DeviceSimulator device(options);
    if (!device.ok() || !device.registerAs(kDeviceCom)) {
        std::fprintf(stderr, "no simulated device: %s\n", device.error().c_str());
        return 1;
    }
    configui::saveCommPort(kDeviceCom);

    configui::testing::ScriptedDialogs dialogs;  // no box is expected
    configui::ConfigWindow window(&dialogs);
    window.show();
    window.handlers().onConnect();

    const auto received = [&] {
        std::lock_guard lock(mutex);
        return static_cast<int>(sent.size());
    };
    QElapsedTimer deadline;
    deadline.start();
    // Waits until the port is open and the commands queued by Connect have drained, so the
    // measured requests are not mixed with connect traffic. Gives up after 60 s.
    while (!window.engine().portOpen() || window.engine().commands().count() > 0) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (deadline.elapsed() > 60000) {
            std::fprintf(stderr, "the link did not come up\n");
            return 1;
        }
    }
    window.handlers().onGetAll();
    while (received() < records) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    std::vector<double> gaps;
    {
        std::lock_guard lock(mutex);
        // Only the first `records` stamps are used, even if more came in meanwhile. Gap i is the
        // time between requests i-1 and i.
        for (std::size_t i = 1; i < static_cast<std::size_t>(records); ++i) {
            gaps.push_back(
                std::chrono::duration<double, std::milli>(sent[i] - sent[i - 1]).count());
        }
    }
    const double mean = std::accumulate(gaps.begin(), gaps.end(), 0.0) / gaps.size();
    const auto [low, high] = std::minmax_element(gaps.begin(), gaps.end());
    // Get All reads one record per two link ticks, so the expected gap is twice the tick.
    const double expected = 2.0 * devicelink::LinkEngine::kLinkTickMilliseconds;
    std::printf("Get All, %d log record requests\n", records);
    std::printf("  spacing: mean %.1f ms, min %.1f ms, max %.1f ms (expected %.0f ms)\n", mean,
                *low, *high, expected);
    std::printf("  mean / expected: %.3f\n", mean / expected);
    // At the expected 240 ms, 1360 × 240 ms is 326.4 s, about 5.4 min.
    std::printf("  full log of 1360 records at this spacing: %.1f min\n", 1360 * mean / 60000.0);
    return 0;
}
