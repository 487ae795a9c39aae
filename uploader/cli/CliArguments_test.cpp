/*
 * Tests parseCliArguments with tables of accepted and refused argument lists. Each accepted case
 * checks the action, file, port and flags it gives. Each refused case must return false with a
 * non-empty reason. One test also checks how windowsFor cuts a requested --window down for loads
 * and reads.
 */
#include "CliArguments.h"

#include <gtest/gtest.h>

namespace kelofw {
namespace {

// The cases cover a COM name and a bare number, a lowercase prefix, an option placed before the
// positionals, and "--" letting a file name start with a dash.
TEST(CliArguments, AcceptsFileAndPortInEitherSpelling) {
    const struct {
        std::vector<std::string> args;
        std::string file;
        int port;
        bool yes;
    } cases[] = {
        {{"fw.hex", "COM3"}, "fw.hex", 3, false},
        {{"fw.hex", "com12", "--yes"}, "fw.hex", 12, true},
        {{"-y", "fw.hex", "255"}, "fw.hex", 255, true},
        {{"--", "-odd.hex", "COM1"}, "-odd.hex", 1, false},
    };
    for (const auto& c : cases) {
        CliArguments parsed;
        std::string error;
        ASSERT_TRUE(parseCliArguments(c.args, parsed, error)) << error;
        EXPECT_EQ(parsed.file, c.file);
        EXPECT_EQ(parsed.port, c.port);
        EXPECT_EQ(parsed.assumeYes, c.yes);
    }
    CliArguments parsed;
    std::string error;
    // The same record is reused for both calls; the parse resets it, and "fw.hex --version"
    // succeeds although no port follows.
    ASSERT_TRUE(parseCliArguments({"--help"}, parsed, error));
    EXPECT_TRUE(parsed.help);
    ASSERT_TRUE(parseCliArguments({"fw.hex", "--version"}, parsed, error));
    EXPECT_TRUE(parsed.version);
}

TEST(CliArguments, RejectsWrongArgumentsWithAReason) {
    // In order, the lists cover: nothing, a missing port, a bad port (no number, zero, leading
    // zero, over 255, not COM), an extra positional, an unknown option, and --window that is
    // missing, zero, has trailing junk or is empty.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"fw.hex"},
        {"fw.hex", "COM"},
        {"fw.hex", "COM0"},
        {"fw.hex", "COM03"},
        {"fw.hex", "COM256"},
        {"fw.hex", "LPT1"},
        {"fw.hex", "COM3", "extra"},
        {"fw.hex", "COM3", "--force"},
        {"fw.hex", "COM3", "--window"},
        {"fw.hex", "COM3", "--window", "0"},
        {"fw.hex", "COM3", "--window", "2x"},
        {"fw.hex", "COM3", "--window="},
    };
    for (const auto& args : wrong) {
        CliArguments parsed;
        std::string error;
        EXPECT_FALSE(parseCliArguments(args, parsed, error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}

TEST(CliArguments, WindowIsOneUnlessGivenAndHasNoUpperLimit) {
    CliArguments parsed;
    std::string error;
    ASSERT_TRUE(parseCliArguments({"fw.hex", "COM3"}, parsed, error));
    EXPECT_EQ(parsed.window, 1);
    ASSERT_TRUE(parseCliArguments({"--window=2", "fw.hex", "COM3"}, parsed, error)) << error;
    EXPECT_EQ(parsed.window, 2);
    // 500 passes the parse: the cap is applied later by windowsFor, not here.
    ASSERT_TRUE(parseCliArguments({"fw.hex", "--window", "500", "COM3"}, parsed, error)) << error;
    EXPECT_EQ(parsed.window, 500);
}

// What N gives each kind: never more than the board can take.
TEST(CliArguments, WindowGivesLoadsAndReadsWhatTheBoardTakes) {
    const struct {
        int window, loads, reads;
    } cases[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {5, 5, 3}, {32, 32, 3}, {500, 32, 3}};
    for (const auto& c : cases) {
        const CommandWindows windows = windowsFor(c.window);
        EXPECT_EQ(windows.loads, c.loads) << c.window;
        EXPECT_EQ(windows.reads, c.reads) << c.window;
    }
}

// The cases show that options work before or after the positionals, that --read takes both forms,
// and that a bare port number works with --if-different.
TEST(CliArguments, ReadVerifyInfoAndIfDifferent) {
    const struct {
        std::vector<std::string> args;
        CliAction action;
        std::string file;
        int port;
    } cases[] = {
        {{"COM4", "--info"}, CliAction::Info, "", 4},
        {{"--read", "out.hex", "COM4", "--window", "8"}, CliAction::Read, "out.hex", 4},
        {{"COM4", "--read=out.hex"}, CliAction::Read, "out.hex", 4},
        {{"fw.hex", "COM4", "--verify-only"}, CliAction::VerifyOnly, "fw.hex", 4},
        {{"--if-different", "fw.hex", "5", "-y"}, CliAction::IfDifferent, "fw.hex", 5},
    };
    for (const auto& c : cases) {
        CliArguments parsed;
        std::string error;
        ASSERT_TRUE(parseCliArguments(c.args, parsed, error)) << error;
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.file, c.file);
        EXPECT_EQ(parsed.port, c.port);
    }
    // In order: --info given a file too; --read with no file and with an empty one; --read beside
    // a firmware FILE; two action options; and --verify-only without its FILE.
    const std::vector<std::vector<std::string>> wrong = {
        {"fw.hex", "COM4", "--info"},
        {"COM4", "--read"},
        {"COM4", "--read="},
        {"fw.hex", "COM4", "--read", "out.hex"},
        {"fw.hex", "COM4", "--verify-only", "--if-different"},
        {"COM4", "--info", "--read", "out.hex"},
        {"COM4", "--verify-only"},
    };
    for (const auto& args : wrong) {
        CliArguments parsed;
        std::string error;
        EXPECT_FALSE(parseCliArguments(args, parsed, error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace kelofw
