// Local time and its distance from UTC, as event lists and CSV files show them.
#include "LocalTime.h"

#include <gtest/gtest.h>

#include "testing/Environment.h"

namespace platform {
namespace {

TEST(LocalTime, CalendarTimeAndOffsetFollowTheZoneAsItIsNow) {
    struct Case {
        const char* zone;
        std::int64_t moment;
        int hour;
        long offset;
    };
    // 2013-07-01 12:05:09 UTC and 2013-01-15 08:00:00 UTC; zones written so that
    // every system reads them alike.
    const Case cases[] = {
        {"XXX-2", 1372680309, 14, 2 * 3600},
        {"XXX+3", 1358236800, 5, -3 * 3600},
        {"EST5EDT", 1372680309, 8, -4 * 3600},  // summer time
        {"EST5EDT", 1358236800, 3, -5 * 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        testing::useTimeZone(c.zone);
        const std::optional<std::tm> local = localTime(c.moment);
        ASSERT_TRUE(local.has_value());
        EXPECT_EQ(local->tm_hour, c.hour);
        EXPECT_EQ(utcOffsetSeconds(c.moment), c.offset);
    }
    testing::useTimeZone(std::nullopt);
}

}  // namespace
}  // namespace platform
