// Prints what a full upload costs; asserts nothing.
//
// Paced: the simulated board answers at the real line rate (10 bit times a byte
// at 19200 baud), so the upload can be no faster than the byte times of every
// exchange added up. The figures are the wall time over that floor (target at
// most 1.05) and the uploader's own CPU time over the wall time (target at most
// 5 %). Unpaced: the host's own cost of one exchange through the pseudo-terminal.
// Hand-off: how long a byte takes through a pseudo-terminal to a thread asleep in
// poll; a paced exchange pays it twice, which is most of what lies above the floor.
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "BootSimulator.h"
#include "ClockTickSource.h"
#include "ReplyWait.h"
#include "UploadSequence.h"
#include "testing/PtyPair.h"
#include "testing/TempConfigHome.h"
#include "testing/UploadTestSupport.h"

namespace {

using namespace kelofw;
using bench::SilentView;
using bench::threadCpuSeconds;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct HandOff {
    double medianUs = 0;
    double meanUs = 0;
};

// How long one byte takes from write() on one side of a pseudo-terminal until a
// thread asleep in poll on the other side has read it. Every paced exchange pays
// this twice (command in, reply out) on top of its line time.
HandOff measureHandOff(int writeFd, int readFd) {
    constexpr int kSamples = 400;
    std::vector<std::atomic<std::int64_t>> sentAt(kSamples);
    std::vector<double> micros;
    std::thread reader([&] {
        std::uint8_t byte = 0;
        while (static_cast<int>(micros.size()) < kSamples) {
            pollfd pfd{readFd, POLLIN, 0};
            if (::poll(&pfd, 1, 1000) <= 0 || ::read(readFd, &byte, 1) != 1) {
                return;
            }
            const std::int64_t sent = sentAt[micros.size()].load();
            micros.push_back(static_cast<double>(nowNs() - sent) / 1e3);
        }
    });
    for (int i = 0; i < kSamples; ++i) {
        // As far apart as the exchanges of a paced upload, so both sides sleep.
        std::this_thread::sleep_for(std::chrono::microseconds(1500));
        sentAt[static_cast<std::size_t>(i)].store(nowNs());
        const std::uint8_t byte = 'x';
        (void)!::write(writeFd, &byte, 1);
    }
    reader.join();
    if (micros.empty()) {
        return {};
    }
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], std::accumulate(micros.begin(), micros.end(), 0.0) /
                                           static_cast<double>(micros.size())};
}

struct Figures {
    bool uploaded = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double floorSeconds = 0;
    std::size_t exchanges = 0;
};

Figures uploadOnce(const std::string& hexPath, bool paced) {
    bootsim::BootSimOptions options;
    options.com = 8;
    options.paced = paced;
    bootsim::BootSimulator board(options);
    if (!board.start()) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", board.error().c_str());
        return {};
    }
    platform::PortRegistry registry;
    UploaderPort port(registry);
    ClockTickSource ticks;
    ReplyWait wait(port, ticks);
    FlashImage image{};
    SilentView view;
    UploadSequence sequence(image, port, wait, view);

    const double cpuBefore = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const UploadOutcome outcome = sequence.run(hexPath, options.com);
    const auto wall = std::chrono::steady_clock::now() - start;

    Figures figures;
    figures.uploaded = outcome == UploadOutcome::Uploaded;
    if (!figures.uploaded) {
        std::fprintf(stderr, "upload failed: %s\n", view.failure.c_str());
    }
    figures.wallSeconds = std::chrono::duration<double>(wall).count();
    figures.cpuSeconds = threadCpuSeconds() - cpuBefore;
    figures.floorSeconds = static_cast<double>(board.lineBytes()) * board.byteSeconds();
    figures.exchanges = board.commandLog().size();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--unpaced-only") == 0;
    platform::testing::TempConfigHome home;
    // Every one of the 112 pages holds data, so every page is programmed.
    FlashImage firmware = testing::sampleFirmware();
    for (const int page : {128, 1024, 7168, 14208}) {
        for (int k = 0; k < 128; ++k) {
            firmware[static_cast<std::size_t>(page + k)] = static_cast<std::uint8_t>(k);
        }
    }
    const std::string path = home.root() + "/full.hex";
    testing::writeHexFile(path, firmware);

    const Figures unpaced = uploadOnce(path, false);
    std::printf("unpaced full upload: %.3f s wall for %zu exchanges, %.1f us per exchange\n",
                unpaced.wallSeconds, unpaced.exchanges,
                unpaced.wallSeconds / static_cast<double>(unpaced.exchanges) * 1e6);
    if (quick) {
        return unpaced.uploaded ? 0 : 1;
    }

    const Figures paced = uploadOnce(path, true);
    std::printf("paced full upload at 19200 baud: %.3f s wall, line-rate floor %.3f s\n",
                paced.wallSeconds, paced.floorSeconds);
    std::printf("  wall / floor: %.4f (target <= 1.05)\n", paced.wallSeconds / paced.floorSeconds);
    std::printf("  uploader CPU: %.3f s = %.2f %% of wall (target <= 5 %%)\n", paced.cpuSeconds,
                paced.cpuSeconds / paced.wallSeconds * 100);
    std::printf(
        "  above the floor: %.1f us per exchange\n",
        (paced.wallSeconds - paced.floorSeconds) / static_cast<double>(paced.exchanges) * 1e6);

    platform::testing::PtyPair line;
    const int uploaderSide = ::open(line.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (uploaderSide >= 0) {
        const HandOff toBoard = measureHandOff(uploaderSide, line.masterFd());
        const HandOff toUploader = measureHandOff(line.masterFd(), uploaderSide);
        ::close(uploaderSide);
        std::printf(
            "pty hand-off to a reader asleep in poll: to the board median %.1f us (mean %.1f), "
            "to the uploader median %.1f us (mean %.1f)\n",
            toBoard.medianUs, toBoard.meanUs, toUploader.medianUs, toUploader.meanUs);
        std::printf("  two hand-offs per exchange: %.1f us by their means\n",
                    toBoard.meanUs + toUploader.meanUs);
    }
    return paced.uploaded && unpaced.uploaded ? 0 : 1;
}
