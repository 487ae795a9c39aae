/*
 * Table tests for parseCliArguments. One set of rows gives accepted command lines with the fields
 * they must produce, and another covers the settings, apply and watch forms. A third gives
 * rejected lines with the exact error text each must produce. Help and version must succeed
 * whatever follows them. Every row is parsed into a fresh CliArguments, so rows do not affect each
 * other.
 */
#include "CliArguments.h"

#include <gtest/gtest.h>

namespace configcli {
namespace {

TEST(CliArguments, ReadsEachCommandWithItsOptions) {
    // One accepted command line and the fields it must set; `output` empty means no --output was
    // given.
    struct Case {
        std::vector<std::string> args;
        int port;
        Command command;
        bool all;
        EventFormat format;
        std::optional<std::string> output;
    };
    // The rows cover a lower-case "com9", a bare "1", an option ahead of the port ("--json COM2"),
    // each spelling of --output, and "-" as a file name.
    const Case cases[] = {
        {{"COM3", "status"}, 3, Command::Status, false, EventFormat::Text, std::nullopt},
        {{"com9", "events"}, 9, Command::Events, false, EventFormat::Text, std::nullopt},
        {{"1", "events", "--all", "--csv"}, 1, Command::Events, true, EventFormat::Csv, {}},
        {{"--json", "COM2", "events", "-o", "log.jsonl"},
         2,
         Command::Events,
         false,
         EventFormat::Json,
         "log.jsonl"},
        {{"COM4", "set-clock", "--output=clock.txt"},
         4,
         Command::SetClock,
         false,
         EventFormat::Text,
         "clock.txt"},
        {{"COM5", "set-service", "--output", "-"},
         5,
         Command::SetService,
         false,
         EventFormat::Text,
         "-"},
    };
    for (const Case& c : cases) {
        CliArguments out;
        std::string error;
        // Stops the test at the first refused row, showing its first argument and the error.
        ASSERT_TRUE(parseCliArguments(c.args, out, error)) << c.args[0] << " " << error;
        EXPECT_EQ(out.port, c.port);
        EXPECT_EQ(out.command, c.command);
        EXPECT_EQ(out.allEvents, c.all);
        EXPECT_EQ(out.format, c.format);
        EXPECT_EQ(out.outputPath, c.output);
    }
}

TEST(CliArguments, ReadsTheSettingsCommands) {
    struct Case {
        std::vector<std::string> args;
        Command command;
        bool json;
        std::string settingsPath;
        std::optional<std::string> output;
    };
    // "unit 7.ini" checks that a name with a space arrives as one positional and becomes the
    // settings path.
    const Case cases[] = {
        {{"COM3", "settings"}, Command::Settings, false, "", std::nullopt},
        {{"COM3", "settings", "--ini", "-o", "a.ini"}, Command::Settings, false, "", "a.ini"},
        {{"COM3", "settings", "--json"}, Command::Settings, true, "", std::nullopt},
        {{"COM3", "apply", "unit 7.ini"}, Command::Apply, false, "unit 7.ini", std::nullopt},
        {{"COM3", "watch", "--json"}, Command::Watch, true, "", std::nullopt},
    };
    for (const Case& c : cases) {
        CliArguments out;
        std::string error;
        ASSERT_TRUE(parseCliArguments(c.args, out, error)) << c.args[1] << " " << error;
        EXPECT_EQ(out.command, c.command);
        EXPECT_EQ(out.json, c.json);
        EXPECT_EQ(out.settingsPath, c.settingsPath);
        EXPECT_EQ(out.outputPath, c.output);
    }
}

TEST(CliArguments, SaysWhatIsWrong) {
    // The messages are compared whole, so a change of wording in parseCliArguments must be made
    // here too.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "a port COMn and a command are needed"},
        {{"COM3"}, "a port COMn and a command are needed"},
        {{"COM3", "status", "now"}, "too many arguments: now"},
        {{"COM10", "status"}, "not a port: COM10 (expected COM1 to COM9, or 1 to 9)"},
        {{"COM0", "status"}, "not a port: COM0 (expected COM1 to COM9, or 1 to 9)"},
        {{"LPT1", "status"}, "not a port: LPT1 (expected COM1 to COM9, or 1 to 9)"},
        {{"COM3", "reboot"},
         "unknown command: reboot (expected status, events, set-clock, set-service, settings, "
         "apply or watch)"},
        {{"COM3", "status", "--csv"}, "--csv belongs to the events command"},
        {{"COM3", "set-clock", "--all"}, "--all belongs to the events command"},
        {{"COM3", "events", "--csv", "--json"}, "--csv and --json exclude each other"},
        {{"COM3", "events", "--output"}, "--output needs a file name"},
        {{"COM3", "events", "--output="}, "--output needs a file name"},
        {{"COM3", "events", "-o", "a", "-o", "b"}, "--output is given twice"},
        {{"COM3", "events", "--verbose"}, "unknown option: --verbose"},
        {{"COM3", "apply"}, "apply needs a settings file"},
        {{"COM3", "apply", "a.ini", "b.ini"}, "too many arguments: b.ini"},
        {{"COM3", "status", "--json"}, "--json belongs to the events, settings and watch commands"},
        {{"COM3", "events", "--ini"}, "--ini belongs to the settings command"},
        {{"COM3", "settings", "--ini", "--json"}, "--ini and --json exclude each other"},
        {{"COM3", "watch", "-o", "w.txt"}, "--output does not belong to the watch command"},
    };
    for (const auto& [args, expected] : cases) {
        CliArguments out;
        std::string error;
        // The expected text is printed as context if a wrong line is accepted.
        EXPECT_FALSE(parseCliArguments(args, out, error)) << expected;
        EXPECT_EQ(error, expected);
    }
}

TEST(CliArguments, HelpAndVersionNeedNothingElse) {
    // "-V nonsense" passes because the parse returns at -V, before the stray word is looked at.
    for (const auto& [args, help] :
         std::vector<std::pair<std::vector<std::string>, bool>>{{{"--help"}, true},
                                                                {{"COM3", "-h"}, true},
                                                                {{"--version"}, false},
                                                                {{"-V", "nonsense"}, false}}) {
        CliArguments out;
        std::string error;
        ASSERT_TRUE(parseCliArguments(args, out, error));
        EXPECT_EQ(out.help, help);
        // Each row sets exactly one of the two flags.
        EXPECT_EQ(out.version, !help);
    }
}

}  // namespace
}  // namespace configcli
