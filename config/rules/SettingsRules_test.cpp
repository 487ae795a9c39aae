/*
 * Tests the timer checks at every range edge, the address sent to the device, and which fields Set
 * Defaults resets.
 */
#include "SettingsRules.h"

#include <gtest/gtest.h>

namespace configui {
namespace {

TEST(checkTimers, AcceptsOrNamesTheFirstRuleBroken) {
    const std::string backStopRange = "BackStop range is\n 2 minutes to 60 minutes";
    const std::string runRange = "Run Timer range is\n 6s to 59s";
    const std::string retrigMax = "Retrig max is \n 250s";
    struct Case {
        int backStop, run, retrig;
        std::optional<std::string> message;
    };
    // Each range is tried on its bounds and just past them; Retrig 251 with Run 59 is reported as
    // too large because the maximum is checked before the minimum, and -5 falls under the minimum
    // rule.
    const Case cases[] = {
        {15, 10, 0, std::nullopt},
        {2, 10, 0, std::nullopt},
        {60, 10, 0, std::nullopt},
        {1, 10, 0, backStopRange},
        {61, 10, 0, backStopRange},
        {15, 6, 0, std::nullopt},
        {15, 59, 0, std::nullopt},
        {15, 5, 0, runRange},
        {15, 60, 0, runRange},
        {70, 3, 0, backStopRange},   // only the first failure is reported
        {15, 6, 0, std::nullopt},    // Retrig 0 whatever Run is
        {15, 10, 50, std::nullopt},  // exactly Run + 40
        {15, 10, 49, "Retrig minimum is \n50"},
        {15, 59, 98, "Retrig minimum is \n99"},
        {15, 59, 99, std::nullopt},
        {15, 10, 250, std::nullopt},
        {15, 10, 251, retrigMax},
        {15, 59, 251, retrigMax},
        {15, 10, -5, "Retrig minimum is \n50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkTimers(c.backStop, c.run, c.retrig), c.message)
            << "BackStop " << c.backStop << ", Run " << c.run << ", Retrig " << c.retrig;
    }
}

// The kept range is 1 to 9; 0, 10 and negatives become 2.
TEST(addressToWrite, KeepsOneToNineAndSendsTwoOtherwise) {
    EXPECT_EQ(addressToWrite(1), 1);
    EXPECT_EQ(addressToWrite(9), 9);
    EXPECT_EQ(addressToWrite(10), 2);
    EXPECT_EQ(addressToWrite(12), 2);
    EXPECT_EQ(addressToWrite(0), 2);
    EXPECT_EQ(addressToWrite(-1), 2);
}

// All five fields start away from their defaults, so the test shows that only BackStop, Run and
// Retrig return to 15, 10 and 0.
TEST(DefaultSettings, SetDefaultsPutsBackTheTimersOnly) {
    WindowFields fields;
    fields.address = 7;
    fields.retrig = 120;
    fields.run = 30;
    fields.commPort = 4;
    fields.backStop = 45;
    applyDefaultTimers(fields);
    EXPECT_EQ(fields.backStop, 15);
    EXPECT_EQ(fields.run, 10);
    EXPECT_EQ(fields.retrig, 0);
    EXPECT_EQ(fields.address, 7);
    EXPECT_EQ(fields.commPort, 4);
}

}  // namespace
}  // namespace configui
