// kelofw-cli: the firmware upload of kelofw for production lines and scripts,
// and the board read, compared with a file or identified without changing it.
#include <cstdio>
#include <string>

#include "CliArguments.h"
#include "ClockTickSource.h"
#include "CommandLine.h"
#include "Console.h"
#include "KeloVersion.h"
#include "PortRegistry.h"
#include "ReplyWait.h"
#include "StopSignals.h"
#include "TerminalView.h"
#include "UploadSequence.h"
#include "WholeFile.h"

namespace {

using namespace kelofw;

// What a stop by Ctrl-C is called in its message.
const char* operationName(CliAction action) {
    // Upload and IfDifferent leave the switch and share the name "Upload", as does any value no
    // case names.
    switch (action) {
        case CliAction::VerifyOnly:
            return "Verification";
        case CliAction::Info:
            return "Identification";
        case CliAction::Read:
            return "Reading";
        case CliAction::Upload:
        case CliAction::IfDifferent:
            break;
    }
    return "Upload";
}

// Runs the one sequence method the action asks for; a value matching no case returns NotStarted
// without touching the port.
UploadOutcome perform(const CliArguments& args, UploadSequence& sequence) {
    switch (args.action) {
        case CliAction::Upload:
            return sequence.run(args.file, args.port);
        case CliAction::VerifyOnly:
            return sequence.verifyOnly(args.file, args.port);
        case CliAction::IfDifferent:
            return sequence.uploadIfDifferent(args.file, args.port);
        case CliAction::Info:
            return sequence.identify(args.port);
        case CliAction::Read:
            return sequence.readApplication(args.port);
    }
    return UploadOutcome::NotStarted;
}

}  // namespace

int main(int argc, char** argv) {
    CliArguments args;
    std::string error;
    // The error goes through messageText because it may quote an argument as typed; status 2 marks
    // a usage error, apart from 1 for a failed operation.
    if (!parseCliArguments(platform::commandLineArguments(argc, argv), args, error)) {
        std::fprintf(stderr, "kelofw-cli: %s\nTry 'kelofw-cli --help'.\n",
                     messageText(error).c_str());
        return 2;
    }
    if (args.help) {
        std::fputs(kCliUsage, stdout);
        return 0;
    }
    if (args.version) {
        std::printf("kelofw-cli %s\n", kKeloSuiteVersion);
        return 0;
    }

    platform::PortRegistry registry;
    UploaderPort port(registry);
    ClockTickSource ticks;
    ReplyWait wait(port, ticks);
    // Signals are caught before any exchange starts, and the wait is given a request that turns
    // true once any of them has come.
    platform::catchStopSignals();
    wait.setStopRequest([] { return platform::stopSignal() != 0; });
    FlashImage image{};
    // Its result is passed as drawBar; without it, showProgress writes nothing.
    const bool terminal = prepareConsoleForBar(stdout);
    TerminalView view(stdout, stderr, stdin, {terminal, args.assumeYes});
    UploadSequence sequence(image, port, wait, view);
    sequence.setCommandWindow(args.window);
    const UploadOutcome outcome = perform(args, sequence);
    // A signal counts as a stop only if the sequence had not reached Finished; one arriving after
    // the last step falls through to the outcome's own status.
    if (platform::stopSignal() != 0 && sequence.position().stage != UploadStage::Finished) {
        const std::string what = operationName(args.action);
        view.showWarning(
            stoppedMessage(sequence.position(), what) +
            (args.action == CliAction::Read ? " " + args.file + " was not written." : ""));
        return platform::kStoppedExitStatus;
    }
    switch (outcome) {
        case UploadOutcome::Declined:
            view.showWarning("Upload cancelled: nothing was written to the board.");
            return 1;
        case UploadOutcome::ReadBack: {
            // The file is written only on ReadBack, from the image handed to the sequence at
            // construction.
            if (!writeWholeFile(args.file, intelHexText(image, kApplicationSize, kPageSize),
                                error)) {
                view.showWarning("Cannot write " + args.file + ": " + error);
                return 1;
            }
            view.showInformation("The application area of the " + sequence.board()->name +
                                 " was written to " + args.file);
            return 0;
        }
        case UploadOutcome::Uploaded:
        case UploadOutcome::Identified:
        case UploadOutcome::Verified:
        case UploadOutcome::Unchanged:
            return 0;
        // These three end with status 1 without a message here.
        case UploadOutcome::NotStarted:
        case UploadOutcome::Failed:
        case UploadOutcome::Interrupted:
            break;
    }
    return 1;
}
