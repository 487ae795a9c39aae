/*
 * Runs one kelo-config-cli command as a function: arguments are parsed (exit 2 on error), help and
 * version answer at once, and apply first reads and checks its settings file and puts it into the
 * engine's request values. commandRun then pairs the command's job with a function that turns the
 * finished engine or job into text. A LinkSession drives the job over the LinkEngine while
 * progress is shown on standard error. The session's end then picks the exit status and messages.
 * Output is written only after SessionEnd::Finished, so an interrupted or failed run leaves any
 * output file as it was.
 */
#include "ConfigCli.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "CliArguments.h"
#include "CommandJobs.h"
#include "EventTable.h"
#include "Frames.h"
#include "KeloVersion.h"
#include "LinkEngine.h"
#include "LinkSession.h"
#include "PortRegistry.h"
#include "ProgressLine.h"
#include "ReportText.h"
#include "DeviceSettingsFile.h"
#include "SettingsFile.h"
#include "SettingsRules.h"
#include "StatusText.h"
#include "TextFile.h"

namespace configcli {

namespace {

// Prefixes every message from say, and also appears in the --help hint and the --version line.
constexpr char kProgram[] = "kelo-config-cli";

// Each message is one line on the given stream, e.g. "kelo-config-cli: cannot write x.txt: No such
// file or directory".
void say(std::FILE* err, const std::string& text) {
    std::fprintf(err, "%s: %s\n", kProgram, text.c_str());
}

// What the window's status line does not say about a port that did not open:
// a line that would not take the settings, or the numbers that do name a
// device when this one names none present. Empty when there is nothing to add.
std::string openFailureHint(int port, const devicelink::LinkStatus& lastAttemptStatus,
                            const std::string& registryPath) {
    // ConfigFailed is checked first because the port did open, so the registry has nothing to add
    // in that case.
    const std::string name = platform::comName(port);
    if (lastAttemptStatus.state == devicelink::LinkState::ConfigFailed) {
        return name + " opened but could not be set to 2400 baud, 8 data bits, 2 stop bits";
    }
    platform::PortRegistry registry(registryPath);
    registry.refresh();
    // A port the registry finds present gets no hint: the status line already gives the reason it
    // did not open.
    if (registry.find(port)) {
        return {};
    }
    // Builds e.g. "present: COM4, COM5" from the present ports; it stays empty when none is
    // present, and the message then says "none is present".
    std::string present;
    for (const platform::PortInfo& info : registry.presentPorts()) {
        present += (present.empty() ? "present: " : ", ") + platform::comName(info.number);
    }
    // The registry may map the number to a path that is simply absent now; with no mapping at all,
    // the number names no serial port.
    const auto path = registry.pathOf(port);
    return name +
           (path ? " names " + *path + ", which is not present now" : " names no serial port") +
           " (" + (present.empty() ? "none is present" : present) + "; see " + registry.iniPath() +
           ")";
}

// The job for the command and the text of its result once it has finished.
struct CommandRun {
    // Owned here so that the result function's references into the job stay valid for as long as
    // this struct lives.
    std::unique_ptr<SessionJob> job;
    // Left empty for apply and watch; runConfigCli takes the apply branch before it would call it.
    std::function<std::string(const devicelink::LinkEngine&)> result;
};

CommandRun commandRun(const CliArguments& args, CliContext& context) {
    // Format is captured by value, so the lambda does not depend on args outliving it; Csv and
    // Json use the records, Text uses the displayed lines.
    const auto eventOutput = [format = args.format](const std::vector<EventRecord>& records,
                                                    const std::vector<std::string>& lines) {
        switch (format) {
            case EventFormat::Csv:
                return eventsCsv(records);
            case EventFormat::Json:
                return eventsJsonLines(records);
            case EventFormat::Text:
                break;
        }
        // The event list file's text, as Save writes it.
        return configui::buildEventListText(lines);
    };
    // Two lines, the device clock and then the service due date, as read back by SetTimeJob.
    const auto clockAndService = [](const devicelink::LinkEngine& engine) {
        return devicelink::clockText(engine.device().clock) + "\n" +
               devicelink::serviceDueText(engine.device().serviceDate) + "\n";
    };
    switch (args.command) {
        case Command::Status:
            return {std::make_unique<StatusJob>(), [](const devicelink::LinkEngine& engine) {
                        return statusText(engine.device());
                    }};
        case Command::Events:
            if (args.allEvents) {
                auto job = std::make_unique<FullLogJob>();
                // The reference is taken before the move; moving a unique_ptr does not move the
                // object it owns, so the reference still points at the job the CommandRun owns.
                const FullLogJob& full = *job;
                return {std::move(job), [&full, eventOutput](const devicelink::LinkEngine&) {
                            return eventOutput(full.records(), full.lines());
                        }};
            } else {
                auto job = std::make_unique<NewestEventsJob>();
                const NewestEventsJob& newest = *job;
                return {std::move(job), [&newest, eventOutput](const devicelink::LinkEngine&) {
                            return eventOutput(newest.records(), newest.lines());
                        }};
            }
        case Command::SetClock:
            return {std::make_unique<SetTimeJob>(devicelink::WriteClock), clockAndService};
        case Command::SetService:
            return {std::make_unique<SetTimeJob>(devicelink::WriteServiceDate), clockAndService};
        case Command::Settings:
            return {std::make_unique<SettingsJob>(),
                    [json = args.json](const devicelink::LinkEngine& engine) {
                        return json ? settingsJson(engine.device().settings)
                                    : settingsIni(engine.device().settings);
                    }};
        // Apply has no result text: reportApplied compares the file with the settings read back.
        case Command::Apply:  // compared by the caller
            return {std::make_unique<ApplyJob>(), {}};
        case Command::Watch:  // prints as it goes
            return {std::make_unique<WatchJob>(context.out,
                                               args.json ? WatchFormat::Json : WatchFormat::Text),
                    {}};
    }
    // Reached only for a command value outside the enum; the job is then null.
    return {};
}

// The settings file of apply, checked as the window's Write checks its fields.
// It is read as the configuration folder's files are, so that a pipe, a device
// or a huge file is refused at once.
std::optional<devicelink::SettingsRecord> readApplyFile(const std::string& path,
                                                        CliContext& context) {
    // The file is read in full before any connection is opened, so a bad file never touches the
    // port.
    const platform::SettingsText file = platform::readSettingsFile(path);
    if (file.state != platform::SettingsText::State::Read) {
        // A missing file gets the usual errno text; every other refused state carries its own
        // problem text.
        say(context.err, file.state == platform::SettingsText::State::Missing
                             ? "cannot read " + path + ": " + std::strerror(ENOENT)
                             : file.problem);
        return std::nullopt;
    }
    const std::string& text = file.text;
    SettingsFileRefusal refusal;
    auto settings = readSettingsFile(text, refusal);
    if (!settings) {
        say(context.err, path + (refusal.line > 0 ? ":" + std::to_string(refusal.line) : "") +
                             ": " + refusal.reason + "; nothing was sent");
    }
    return settings;
}

// Only "-" or no --output means standard output; any other path goes through writeTextFile, whose
// error text is passed on.
bool writeResult(const CliArguments& args, const std::string& text, CliContext& context) {
    if (args.outputPath && *args.outputPath != "-") {
        const configui::FileWriteResult written = configui::writeTextFile(*args.outputPath, text);
        if (!written.ok) {
            say(context.err, "cannot write " + *args.outputPath + ": " + written.error);
        }
        return written.ok;
    }
    // Standard output gets CRLF line ends, the same as the file. It succeeds only if every byte is
    // written and the flush succeeds, so a closed pipe gives exit 1.
    const std::string bytes = configui::withCrLf(text);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), context.out) == bytes.size() &&
                    std::fflush(context.out) == 0;
    if (!ok) {
        say(context.err, "cannot write the result to standard output");
    }
    return ok;
}

// After apply: 0 when the device holds every value of the file, else 1 and
// each setting that differs.
int reportApplied(const devicelink::SettingsRecord& applied, const devicelink::LinkEngine& engine,
                  const CliArguments& args, CliContext& context) {
    const std::string port = platform::comName(args.port);
    // An empty difference text means every value of the file matches the device's read-back
    // settings.
    const std::string differences = settingsDifferences(applied, engine.device().settings);
    if (differences.empty()) {
        const std::string line =
            configui::withCrLf(port + " holds every setting of " + args.settingsPath + "\n");
        std::fputs(line.c_str(), context.out);
        // A failed flush turns the success line into exit 1, because the line may not have reached
        // the reader.
        return std::fflush(context.out) == 0 ? 0 : 1;
    }
    say(context.err, port + " does not hold every setting of " + args.settingsPath + ":");
    // The differences go to standard error as they are, under the heading line, and never to
    // standard output.
    std::fputs(differences.c_str(), context.err);
    return 1;
}

}  // namespace

CliResult runConfigCli(const std::vector<std::string>& argList, CliContext& context) {
    CliArguments args;
    std::string error;
    // Argument errors exit with 2, leaving 1 for failures of the link or the files.
    if (!parseCliArguments(argList, args, error)) {
        say(context.err, error);
        std::fprintf(context.err, "Try '%s --help'.\n", kProgram);
        return {2, false};
    }
    if (args.help) {
        std::fputs(kCliUsage, context.out);
        return {0, false};
    }
    if (args.version) {
        std::fprintf(context.out, "%s %s\n", kProgram, kKeloSuiteVersion);
        return {0, false};
    }

    SteadyTickClock steadyClock;
    // Tests supply their own clock through the context; otherwise the local steady clock, which
    // lives until this function returns, is used.
    TickClock& clock = context.clock ? *context.clock : steadyClock;
    // The engine takes the port, and for apply the settings, from these values, in the same way it
    // would take them from the window's fields.
    devicelink::FixedRequestValues values(args.port);
    std::optional<devicelink::SettingsRecord> applied;
    if (args.command == Command::Apply) {
        applied = readApplyFile(args.settingsPath, context);
        if (!applied) {
            return {1, false};
        }
        // What Write sends for the fields: the address the device takes.
        values.settings = *applied;
        // The file's address is replaced by the one Write would send, so reportApplied compares
        // the file's raw value against what the device holds.
        values.settings.address = configui::addressToWrite(applied->address);
    }
    devicelink::LinkEngine engine(values, context.portRegistryPath);
    CommandRun run = commandRun(args, context);

    ProgressLine progress(context.err, context.progressOnErr);
    LinkSession session(engine, clock);
    session.stopRequested = context.stopRequested;
    // Every progress text is prefixed with the port's name, e.g. "COM4: Reading the event log:
    // ...".
    session.showProgress = [&progress, &args](const std::string& text) {
        progress.show(platform::comName(args.port) + ": " + text);
    };
    const SessionEnd end = session.run(*run.job);
    // The progress line is cleared before any message or result is printed, so the two never share
    // a terminal line.
    progress.clear();

    const std::string port = platform::comName(args.port);
    const std::string status = devicelink::statusLineText(engine.device().link);
    // Only Finished writes anything; each other end leaves the output untouched and exits with 1.
    switch (end) {
        case SessionEnd::Finished:
            if (applied) {
                return {reportApplied(*applied, engine, args, context), false};
            }
            return {writeResult(args, run.result(engine), context) ? 0 : 1, false};
        case SessionEnd::Interrupted:
            // A watch normally ends by being stopped, so its message does not claim that nothing
            // was written: it printed as it went.
            if (args.command == Command::Watch) {
                say(context.err, "stopped; " + port + " is closed");
                return {1, true};
            }
            say(context.err, "interrupted; " + port + " is closed and nothing was written");
            // The interrupted flag lets main() tell a requested stop from a failure.
            return {1, true};
        case SessionEnd::PortNotOpened: {
            // The status line carries the link's reason ("... timed out - COM3:
            // permission denied (dialout group)").
            say(context.err, port + ": " + status);
            const std::string hint =
                openFailureHint(args.port, session.lastAttemptStatus(), context.portRegistryPath);
            if (!hint.empty()) {
                say(context.err, hint);
            }
            return {1, false};
        }
        case SessionEnd::NoAnswer:
            say(context.err, port + ": " + status);
            say(context.err, "the device does not answer");
            return {1, false};
        case SessionEnd::LinkLost:
            say(context.err, port + ": " + status);
            say(context.err, "the port went away during the transfer");
            return {1, false};
        case SessionEnd::JobFailed:
            say(context.err, port + ": " + status);
            // The job's failure text says why, e.g. the newest-events job naming the log address
            // whose event got no answer.
            say(context.err, run.job->failure() + "; nothing was written");
            return {1, false};
    }
    // Reached only for a SessionEnd outside the enum.
    return {1, false};
}

}  // namespace configcli
