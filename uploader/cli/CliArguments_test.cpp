#include "CliArguments.h"

#include <gtest/gtest.h>

namespace kelofw {
namespace {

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
    ASSERT_TRUE(parseCliArguments({"--help"}, parsed, error));
    EXPECT_TRUE(parsed.help);
    ASSERT_TRUE(parseCliArguments({"fw.hex", "--version"}, parsed, error));
    EXPECT_TRUE(parsed.version);
}

TEST(CliArguments, RejectsWrongArgumentsWithAReason) {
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

TEST(CliArguments, WindowIsOneUnlessGivenAndNeverPastTheSafeLimit) {
    CliArguments parsed;
    std::string error;
    ASSERT_TRUE(parseCliArguments({"fw.hex", "COM3"}, parsed, error));
    EXPECT_EQ(parsed.window, 1);
    ASSERT_TRUE(parseCliArguments({"fw.hex", "--window", "5", "COM3"}, parsed, error)) << error;
    EXPECT_EQ(parsed.window, kMaxCommandWindow);
    ASSERT_TRUE(parseCliArguments({"--window=2", "fw.hex", "COM3"}, parsed, error)) << error;
    EXPECT_EQ(parsed.window, 2);

    EXPECT_FALSE(parseCliArguments({"fw.hex", "COM3", "--window", "6"}, parsed, error));
    EXPECT_EQ(error,
              "--window 6 is too large: with more than 5 commands in flight the board's serial "
              "receiver can overflow and lose bytes");
    EXPECT_TRUE(parseCliArguments({"fw.hex", "COM3", "--window", "6"}, parsed, error, 8));
    EXPECT_EQ(parsed.window, 6);
}

}  // namespace
}  // namespace kelofw
