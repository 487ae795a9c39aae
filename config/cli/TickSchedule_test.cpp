#include "TickSchedule.h"

#include <gtest/gtest.h>

namespace configcli {
namespace {

using std::chrono::milliseconds;
using TimePoint = TickSchedule::Clock::time_point;

TimePoint at(int ms) {
    return TimePoint(milliseconds(ms));
}

TEST(TickSchedule, NextTickStaysOnTheGridHoweverLateTheLastOneRan) {
    struct Case {
        int ranAt;
        int nextDue;
    };
    // Grid of 120 ms from 1000. A tick that runs late is followed by the next
    // grid point at least 60 ms after it.
    const Case cases[] = {
        {1000, 1120},  // on time
        {1007, 1120},  // after the work of a tick
        {1059, 1120},  // late by just under half a period
        {1060, 1120},  //   and by exactly half of it
        {1061, 1240},  // later: the tick at 1120 would follow too closely
        {1239, 1360},  // more than a whole period late: the missed tick is dropped
        {4000, 4120},  // long after: back on the grid, never a burst
    };
    for (const Case& c : cases) {
        TickSchedule schedule(at(1000), milliseconds(120));
        schedule.advance(at(c.ranAt));
        EXPECT_EQ(schedule.due(), at(c.nextDue)) << "ran at " << c.ranAt;
        EXPECT_FALSE(schedule.isDue(at(c.ranAt)));
        EXPECT_TRUE(schedule.isDue(at(c.nextDue)));
    }
}

TEST(TickSchedule, TicksThatRunLateDoNotDrift) {
    TickSchedule schedule(at(0), milliseconds(120));
    for (int tick = 1; tick <= 10000; ++tick) {
        // Each tick runs a few milliseconds after it was due.
        schedule.advance(schedule.due() + milliseconds(tick % 9));
        ASSERT_EQ(schedule.due(), at(tick * 120));
    }
}

}  // namespace
}  // namespace configcli
