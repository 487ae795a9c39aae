/*
 * Runs the command line in this process for tests: standard output and error go to temporary
 * files, which are read back as strings once runConfigCli returns.
 */
#include "CliRunner.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

namespace configcli::testing {

namespace {

std::string readStream(std::FILE* stream) {
    // The command left the file position at the end of what it wrote, so rewinding lets the whole
    // text be read from the start.
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) {
        text.append(buffer, n);
    }
    return text;
}

}  // namespace

CliRun runCli(const std::vector<std::string>& args, TickClock& clock,
              std::function<bool()> stopRequested) {
    // Each temporary file is closed with fclose when the run returns.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), std::fclose);
    CliContext context;
    context.out = out.get();
    context.err = err.get();
    context.clock = &clock;
    context.stopRequested = std::move(stopRequested);
    CliRun run;
    run.result = runConfigCli(args, context);
    run.out = readStream(out.get());
    run.err = readStream(err.get());
    return run;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open yields no characters, so an unreadable path gives an empty
    // string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace configcli::testing
