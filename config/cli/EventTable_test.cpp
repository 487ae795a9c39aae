/*
 * Checks the event-table functions against fixed records, in a time zone that the fixture installs
 * before each test and removes after it, so that the expected local times do not depend on the
 * machine: ISO times with their UTC offset, names for known and unknown codes, and the CSV and
 * JSON-lines rows.
 */
#include "EventTable.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <optional>

namespace configcli {
namespace {

// Central European time with its summer time, written out so that no zone
// database is needed.
class EventTableTest : public ::testing::Test {
protected:
    // The POSIX rule puts standard time one hour east of UTC and summer time from the last Sunday
    // in March to the last Sunday in October.
    void SetUp() override {
        // The text getenv returns is copied at once, because setenv may replace the storage it
        // points to.
        if (const char* tz = std::getenv("TZ")) {
            m_previous = tz;
        }
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    void TearDown() override {
        if (m_previous) {
            ::setenv("TZ", m_previous->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    // Empty when TZ was unset, so TearDown removes it again instead of leaving it set to an empty
    // string.
    std::optional<std::string> m_previous;
};

// 2013-07-01 12:05:09 UTC and 2013-01-15 08:00:00 UTC.
constexpr EventRecord kInputChangeInSummer = {0x75, 0x70, 0xD1, 0x51, 8, 0x85};
constexpr EventRecord kStatusChangeInWinter = {0x80, 0x0C, 0xF5, 0x50, 9, 0x87};
constexpr EventRecord kSystemSet = {0x75, 0x70, 0xD1, 0x51, 1, 0x00};
constexpr EventRecord kErased = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST_F(EventTableTest, TimesCarryTheirOffsetFromUtc) {
    EXPECT_EQ(isoLocalTime(1372680309), "2013-07-01T14:05:09+02:00");
    EXPECT_EQ(isoLocalTime(1358236800), "2013-01-15T09:00:00+01:00");
    EXPECT_EQ(isoLocalTime(-1), "");
    ::setenv("TZ", "<-0330>3:30", 1);  // west of UTC, half-hour offset
    // At UTC-3:30, 08:00 UTC becomes 04:30, and the offset is written with its minus sign and its
    // minutes.
    EXPECT_EQ(isoLocalTime(1358236800), "2013-01-15T04:30:00-03:30");
}

TEST_F(EventTableTest, EventNamesAreTheLabelsWithoutPaddingAndAt) {
    EXPECT_EQ(eventName(1), "System Set");
    EXPECT_EQ(eventName(7), "Raruzevizov Activation");
    EXPECT_EQ(eventName(13), "Brown-out on 12V");
    EXPECT_EQ(eventName(19), "Log End");
    EXPECT_EQ(eventName(0), "???");
    EXPECT_EQ(eventName(255), "???");
}

// The eight input columns are filled only for the input change and the seven status columns only
// for the status change; the system-set and erased rows leave all of them empty.
TEST_F(EventTableTest, CsvHasOneRowPerRecordAndTheDetailBitsAsColumns) {
    EXPECT_EQ(eventsCsv({kInputChangeInSummer, kStatusChangeInWinter, kSystemSet, kErased}),
              "time,code,event,data,smoke,set,fire,aux_in,test,case_closed,cs,pir,"
              "battery,mains,ready,temp_error,low_fluid,no_fluid,system_ok\n"
              "2013-07-01T14:05:09+02:00,8,Input Change,133,1,0,0,0,0,1,0,1,,,,,,,\n"
              "2013-01-15T09:00:00+01:00,9,Status Change,135,,,,,,,,,1,1,1,0,0,0,1\n"
              "2013-07-01T14:05:09+02:00,1,System Set,0,,,,,,,,,,,,,,,\n"
              ",255,???,255,,,,,,,,,,,,,,,\n");
    // An empty list still gives the header line.
    EXPECT_EQ(eventsCsv({}),
              "time,code,event,data,smoke,set,fire,aux_in,test,case_closed,cs,pir,"
              "battery,mains,ready,temp_error,low_fluid,no_fluid,system_ok\n");
}

// Empty CSV cells become null, 1 and 0 become true and false, and the erased record's empty time
// becomes null.
TEST_F(EventTableTest, JsonLinesHoldTheSameColumns) {
    EXPECT_EQ(eventsJsonLines({kStatusChangeInWinter, kErased}),
              "{\"time\":\"2013-01-15T09:00:00+01:00\",\"code\":9,\"event\":\"Status Change\","
              "\"data\":135,\"smoke\":null,\"set\":null,\"fire\":null,\"aux_in\":null,"
              "\"test\":null,\"case_closed\":null,\"cs\":null,\"pir\":null,\"battery\":true,"
              "\"mains\":true,\"ready\":true,\"temp_error\":false,\"low_fluid\":false,"
              "\"no_fluid\":false,\"system_ok\":true}\n"
              "{\"time\":null,\"code\":255,\"event\":\"???\",\"data\":255,\"smoke\":null,"
              "\"set\":null,\"fire\":null,\"aux_in\":null,\"test\":null,\"case_closed\":null,"
              "\"cs\":null,\"pir\":null,\"battery\":null,\"mains\":null,\"ready\":null,"
              "\"temp_error\":null,\"low_fluid\":null,\"no_fluid\":null,\"system_ok\":null}\n");
    // Unlike the CSV, no records give no text at all, since JSON lines have no header.
    EXPECT_EQ(eventsJsonLines({}), "");
}

}  // namespace
}  // namespace configcli
