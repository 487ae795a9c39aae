// Prints what a full upload costs; asserts nothing.
//
// Paced: the simulated board answers at the real line rate (10 bit times a byte
// at 19200 baud), so the upload can be no faster than the byte times of every
// exchange added up. The figures are the wall time over that floor (target at
// most 1.05) and the uploader's own CPU time over the wall time (target at most
// 5 %). Unpaced: the host's own cost of one exchange through the pseudo-terminal.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "BootSimulator.h"
#include "ClockTickSource.h"
#include "ReplyWait.h"
#include "UploadSequence.h"
#include "testing/TempConfigHome.h"
#include "testing/UploadTestSupport.h"

namespace {

using namespace kelofw;

class SilentView : public UploadView {
public:
    void replaceResponse(const std::string&) override {}
    void appendResponse(const std::string&) override {}
    void showProgress(double) override {}
    void clearProgress() override {}
    void showWarning(const std::string& message) override { failure = message; }
    void showInformation(const std::string&) override {}
    bool askYesNo(const std::string&) override { return true; }
    void setBusy(bool) override {}
    std::string failure;
};

double threadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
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
    return paced.uploaded && unpaced.uploaded ? 0 : 1;
}
