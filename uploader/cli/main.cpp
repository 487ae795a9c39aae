// kelofw-cli: the firmware upload of kelofw for production lines and scripts.
#include <cstdio>
#include <string>

#include "CliArguments.h"
#include "ClockTickSource.h"
#include "CommandLine.h"
#include "Console.h"
#include "KeloFwVersion.h"
#include "KeloVersion.h"
#include "PortRegistry.h"
#include "ReplyWait.h"
#include "StopSignals.h"
#include "TerminalView.h"
#include "UploadSequence.h"

namespace {

#ifdef KELOFW_CLI_UNCHECKED_WINDOW
// A build for tests only: it lets a window past the safe limit through, to show
// that the simulated board catches a sender that overruns it.
constexpr int kWindowLimit = 1000;
#else
constexpr int kWindowLimit = kelofw::kMaxCommandWindow;
#endif

}  // namespace

int main(int argc, char** argv) {
    using namespace kelofw;
    CliArguments args;
    std::string error;
    if (!parseCliArguments(platform::commandLineArguments(argc, argv), args, error, kWindowLimit)) {
        std::fprintf(stderr, "kelofw-cli: %s\nTry 'kelofw-cli --help'.\n",
                     messageText(error).c_str());
        return 2;
    }
    if (args.help) {
        std::fputs(kCliUsage, stdout);
        return 0;
    }
    if (args.version) {
        std::printf("kelofw-cli %d.%d.%d\nKelo service software %s\n", kVersionMajor, kVersionMinor,
                    kVersionPatch, kKeloSuiteVersion);
        return 0;
    }

    platform::PortRegistry registry;
    UploaderPort port(registry);
    ClockTickSource ticks;
    ReplyWait wait(port, ticks);
    platform::catchStopSignals();
    wait.setStopRequest([] { return platform::stopSignal() != 0; });
    FlashImage image{};
    const bool terminal = prepareConsoleForBar(stdout);
    TerminalView view(stdout, stderr, stdin, {terminal, args.assumeYes});
    UploadSequence sequence(image, port, wait, view);
    sequence.setCommandWindow(args.window);
    const UploadOutcome outcome = sequence.run(args.file, args.port);
    if (platform::stopSignal() != 0 && outcome != UploadOutcome::Uploaded) {
        view.showWarning(stoppedMessage(sequence.position()));
        return platform::kStoppedExitStatus;
    }
    if (outcome == UploadOutcome::Declined) {
        view.showWarning("Upload cancelled: nothing was written to the board.");
    }
    return outcome == UploadOutcome::Uploaded ? 0 : 1;
}
