/*
 * Checks the text that event decoding produces. Each test builds a six-byte record from a chosen
 * time, code and data byte, decodes it, and compares the main and detail lines with the expected
 * text. The fixture pins the time zone so that local times are predictable, and restores the
 * previous TZ afterwards. The cases cover every label width, unknown codes, the bit order of both
 * detail lines, other zones with and without daylight saving, negative times and a non-C locale.
 */
#include "EventDecoding.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "LocalTime.h"
#include "TimeText.h"
#include "testing/Environment.h"

namespace devicelink {
namespace {

// Runs each test in a fixed time zone, so that local times are known.
class EventDecodingTest : public ::testing::Test {
protected:
    // TZ is saved before useZone changes it so that TearDown can restore it. When TZ was unset,
    // m_previous stays empty.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            m_previous = tz;
        }
        useZone("XXX-2");  // two hours ahead of UTC, no daylight saving
    }
    void TearDown() override { platform::testing::useTimeZone(m_previous); }
    static void useZone(const char* zone) { platform::testing::useTimeZone(zone); }

private:
    std::optional<std::string> m_previous;
};

// Splits the time into four little-endian bytes, as the record stores it. For example, kJulyFirst,
// 0x51D17075, becomes 0x75, 0x70, 0xD1, 0x51.
std::array<int, 6> record(std::uint32_t time, int code, int data = 0) {
    return {static_cast<int>(time & 0xFF),
            static_cast<int>((time >> 8) & 0xFF),
            static_cast<int>((time >> 16) & 0xFF),
            static_cast<int>(time >> 24),
            code,
            data};
}

// 14:05:09 on 1 July 2013 at UTC+2.
constexpr std::uint32_t kJulyFirst = 1372680309;

// Code 1's label is "System Set at" plus 13 blanks, 26 characters, followed by the date as
// month/day/year and the time.
TEST_F(EventDecodingTest, MainLineIsLabelDateAndLocalTime) {
    const DecodedEvent event = decodeEvent(record(kJulyFirst, 1));
    EXPECT_EQ(event.mainLine, "Event = System Set at" + std::string(13, ' ') + "07/01/13 14:05:09");
    EXPECT_EQ(event.detailLine, "");
    EXPECT_TRUE(event.listed);
}

// The blank counts pin each label's exact width. Data 0xFF is passed to every code, so whether a
// detail line appears depends on the code alone: it appears only for codes 8 and 9.
TEST_F(EventDecodingTest, EveryCodeHasItsFixedWidthLabel) {
    struct Case {
        int code;
        const char* name;
        int blanks;
    };
    const Case cases[] = {
        {1, "System Set at", 13},
        {2, "System Unset at", 11},
        {3, "System Activation at", 6},
        {4, "System Retriger at", 8},
        {5, "System Activation End at", 2},
        {6, "System Power-Down at", 6},
        {7, "Raruzevizov Activation at", 1},
        {8, "Input Change at", 11},
        {9, "Status Change at", 11},
        {10, "Panic Activation at", 7},
        {11, "Test Activation at", 8},
        {12, "Battery Save Mode at", 8},
        {13, "Brown-out on 12V at", 8},
        {14, "SAI Mode Started at", 7},
        {15, "SAI Mode Ended at", 8},
        {16, "System Power-Up at", 7},
        {17, "Service Reset at", 9},
        {18, "System Time set at", 9},
        {19, "Log End at", 9},
        {20, "Aux Power off at", 9},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.name) + std::string(c.blanks, ' ');
        const DecodedEvent event = decodeEvent(record(kJulyFirst, c.code, 0xFF));
        EXPECT_EQ(event.mainLine, "Event = " + label + "07/01/13 14:05:09") << "code " << c.code;
        EXPECT_TRUE(event.listed) << "code " << c.code;
        EXPECT_EQ(event.detailLine.empty(), c.code != 8 && c.code != 9) << "code " << c.code;
    }
}

TEST_F(EventDecodingTest, UnknownCodesKeepTheirDateAndAreNotListed) {
    for (const int code : {0, 21, 22, 200, 255}) {
        const DecodedEvent event = decodeEvent(record(kJulyFirst, code, 0x85));
        EXPECT_EQ(event.mainLine, "Event =  ??? 07/01/13 14:05:09") << "code " << code;
        EXPECT_EQ(event.detailLine, "") << "code " << code;
        EXPECT_FALSE(event.listed) << "code " << code;
    }
}

// 0x85 sets bits 7, 2 and 0: smoke on, Case closed, PIR on. "PIR off" has no comma, so the line
// ends with a comma only when bit 0 is set.
TEST_F(EventDecodingTest, InputChangeSpellsEveryInputFromBitSevenDown) {
    const struct {
        int data;
        const char* detail;
    } cases[] = {
        {0x85,
         "***Inputs = smoke on,set off,fire off,aux-in off,test off,Case closed,CS off,PIR on,"},
        {0x00,
         "***Inputs = smoke off,set off,fire off,aux-in off,test off,Case open,CS off,PIR off"},
        {0x7A, "***Inputs = smoke off,set on,fire on,aux-in on,test on,Case open,CS on,PIR off"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeEvent(record(kJulyFirst, 8, c.data)).detailLine, c.detail);
    }
}

// 0x87 sets bits 7, 2, 1 and 0. 0x08 sets only bit 3, which has no table entry, so every shown bit
// reads as off. 0x8F and 0x87 differ only in bit 3 and so give the same line.
TEST_F(EventDecodingTest, StatusChangeSpellsSevenBitsAndIgnoresBitThree) {
    const struct {
        int data;
        const char* detail;
    } cases[] = {
        {0x87, "***Status = Bat on,Mains on,Ready on,Temp-err off,Low flu off,No flu off,Sys ok,"},
        {0x08,
         "***Status = Bat off,Mains off,Ready off,Temp-err off,Low flu off,No flu off,Sys fault"},
        {0x70,
         "***Status = Bat off,Mains off,Ready off,Temp-err on,Low flu on,No flu on,Sys fault"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeEvent(record(kJulyFirst, 9, c.data)).detailLine, c.detail);
    }
    EXPECT_EQ(decodeEvent(record(kJulyFirst, 9, 0x8F)).detailLine,
              decodeEvent(record(kJulyFirst, 9, 0x87)).detailLine);
}

// Time 0 at UTC+2 is 02:00. 1388577600 is 12:00 UTC on 1 January 2014, which is 07:00 at UTC-5.
// 0x7FFFFFFF is the largest signed 32-bit count.
TEST_F(EventDecodingTest, TimesFollowTheLocalZoneAndItsDaylightSaving) {
    struct Case {
        const char* zone;
        std::uint32_t time;
        const char* expected;
    };
    const Case cases[] = {
        {"XXX-2", 0, "01/01/70 02:00:00"},
        {"UTC0", kJulyFirst, "07/01/13 12:05:09"},
        {"EST5EDT,M3.2.0,M11.1.0", 1388577600, "01/01/14 07:00:00"},  // winter time
        {"UTC0", 0x7FFFFFFF, "01/19/38 03:14:07"},
    };
    for (const Case& c : cases) {
        useZone(c.zone);
        EXPECT_EQ(formatDate(c.time) + " " + formatTime(c.time), c.expected) << c.zone;
    }
    useZone("EST5EDT,M3.2.0,M11.1.0");
    // Asks whether the zone reports daylight saving for 1 July. If it does not, the summer case
    // cannot be checked.
    if (!platform::localTime(kJulyFirst)->tm_isdst) {
        // Windows follows its own zone setting; its C library takes no summer
        // time rules from TZ, so summer time cannot be set up here.
        GTEST_SKIP() << "the C library takes no summer time rules from TZ";
    }
    // 12:05:09 UTC minus four hours of summer time gives 08:05:09.
    EXPECT_EQ(formatDate(kJulyFirst) + " " + formatTime(kJulyFirst), "07/01/13 08:05:09");
}

// 0x80000000 read as a signed 32-bit count is the most negative value. Both it and -1 lie before
// 1970, and an unknown code 0xFF still keeps its line.
TEST_F(EventDecodingTest, TimeBefore1970ShowsAsUnknownButKeepsTheLine) {
    // Erased memory reads as all bits set: -1 as a 32-bit count.
    const DecodedEvent event = decodeEvent(record(0xFFFFFFFF, 2));
    EXPECT_EQ(event.mainLine,
              "Event = System Unset at" + std::string(11, ' ') + "--/--/-- --:--:--");
    EXPECT_EQ(decodeEvent(record(0x80000000, 0xFF)).mainLine, "Event =  ??? --/--/-- --:--:--");
}

// Tries the candidate locales in turn and uses the first one that setlocale accepts. The previous
// locale is copied into a string because a later setlocale call may overwrite the returned text.
// It is restored before the assertion, so a failure leaves the process locale as it was.
TEST_F(EventDecodingTest, DatesIgnoreTheProcessLocale) {
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "en_GB.UTF-8",
                                "ja_JP.UTF-8"};
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* used = nullptr;
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            used = name;
            break;
        }
    }
    if (used == nullptr) {
        GTEST_SKIP() << "no locale other than C is installed";
    }
    const std::string line = decodeEvent(record(kJulyFirst, 1)).mainLine;
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(line, "Event = System Set at" + std::string(13, ' ') + "07/01/13 14:05:09") << used;
}

}  // namespace
}  // namespace devicelink
