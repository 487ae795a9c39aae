// kelofw-cli: the firmware upload of kelofw for production lines and scripts.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "CliArguments.h"
#include "ClockTickSource.h"
#include "PortRegistry.h"
#include "ReplyWait.h"
#include "TerminalView.h"
#include "UploadSequence.h"

int main(int argc, char** argv) {
    using namespace kelofw;
    CliArguments args;
    std::string error;
    if (!parseCliArguments({argv + 1, argv + argc}, args, error)) {
        std::fprintf(stderr, "kelofw-cli: %s\nTry 'kelofw-cli --help'.\n", error.c_str());
        return 2;
    }
    if (args.help) {
        std::fputs(kCliUsage, stdout);
        return 0;
    }

    platform::PortRegistry registry;
    UploaderPort port(registry);
    ClockTickSource ticks;
    ReplyWait wait(port, ticks);
    FlashImage image{};
    const bool terminal = ::isatty(STDOUT_FILENO) != 0;
    TerminalView view(stdout, stderr, stdin, {terminal, args.assumeYes});
    UploadSequence sequence(image, port, wait, view);
    const UploadOutcome outcome = sequence.run(args.file, args.port);
    if (outcome == UploadOutcome::Failed && !registry.find(args.port)) {
        // The board may simply be silent, but a number that names no device is
        // the likelier cause on a production line: say which numbers there are.
        std::string present;
        for (const platform::PortInfo& info : registry.presentPorts()) {
            present += (present.empty() ? "present: " : ", ") + platform::comName(info.number);
        }
        std::fprintf(stderr, "kelofw-cli: %s names no serial port present now (%s; see %s)\n",
                     platform::comName(args.port).c_str(),
                     present.empty() ? "none is" : present.c_str(), registry.iniPath().c_str());
    }
    return outcome == UploadOutcome::Uploaded ? 0 : 1;
}
