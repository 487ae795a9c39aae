// kelofw-cli: the firmware upload of kelofw for production lines and scripts.
#include <unistd.h>

#include <cstdio>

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
    return sequence.run(args.file, args.port) == UploadOutcome::Uploaded ? 0 : 1;
}
