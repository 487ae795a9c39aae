/*
 * Checks the argument parser: one call sets every option and checks each field, and a table of bad
 * argument lists must each fail with a message.
 */
#include "BootSimCli.h"

#include <gtest/gtest.h>

namespace bootsim {
namespace {

TEST(BootSimArguments, ReadsEveryOption) {
    BootSimCommandLine line;
    std::string error;
    ASSERT_TRUE(parseBootSimArguments({"--com",
                                       "7",
                                       "--board",
                                       "KELOPWR",
                                       "--no-reply",
                                       "e:1",
                                       "--wrong-reply",
                                       "R:5",
                                       "--stray",
                                       "P:1",
                                       "--signature",
                                       "1e9406",
                                       "--bad-flash",
                                       "300",
                                       "--hang-up-after",
                                       "12",
                                       "--paced",
                                       "--stall",
                                       "R:9",
                                       "--latency",
                                       "16",
                                       "--hardware",
                                       "--log",
                                       "commands.log"},
                                      line, error))
        << error;
    EXPECT_EQ(line.options.com, 7);
    EXPECT_EQ(line.options.board, "KELOPWR");
    // Command faults keep their order on the line: e, R:5, P and R:9, so index 1 is the wrong
    // reply and index 3 the stall.
    ASSERT_EQ(line.options.faults.commands.size(), 4u);
    EXPECT_EQ(line.options.faults.commands[3].kind, CommandFault::Kind::Stall);
    EXPECT_EQ(line.options.latencyMs, 16);
    EXPECT_TRUE(line.options.hardware);
    EXPECT_EQ(line.options.faults.commands[1].command, 'R');
    EXPECT_EQ(line.options.faults.commands[1].occurrence, 5);
    // Lowercase hex is accepted and read first byte first.
    EXPECT_EQ(line.options.faults.signature, (std::array<std::uint8_t, 3>{0x1E, 0x94, 0x06}));
    EXPECT_EQ(line.options.faults.badFlashOffset, 300);
    EXPECT_EQ(line.options.faults.hangUpAfter, 12);
    EXPECT_TRUE(line.options.paced);
    EXPECT_EQ(line.options.commandLogFile, "commands.log");
}

TEST(BootSimArguments, RejectsWrongArguments) {
    // An empty list lacks --com, a lone --com lacks its value, "e" lacks the colon, "06941" has
    // five digits, 16384 is one past the flash, and "-1" parses but is out of range.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"--com"},
        {"--com", "0"},
        {"--com", "3x"},
        {"--com", "3", "--board", "KELOXXX"},
        {"--com", "3", "--no-reply", "e"},
        {"--com", "3", "--no-reply", "e:0"},
        {"--com", "3", "--signature", "06941"},
        {"--com", "3", "--bad-flash", "16384"},
        {"--com", "3", "--frobnicate", "1"},
        {"--com", "3", "--latency", "101"},
        {"--com", "3", "--latency", "-1"},
    };
    for (const auto& args : wrong) {
        BootSimCommandLine line;
        std::string error;
        EXPECT_FALSE(parseBootSimArguments(args, line, error)) << testing::PrintToString(args);
        // Every rejection must also say why.
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace bootsim
