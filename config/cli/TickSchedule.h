// When the next tick of a fixed-rate timer is due, on a grid that never drifts.
//
// Ticks are due at start, start + period, start + 2 periods, ... whatever time
// the work of a tick takes. A caller that wakes late runs the overdue tick at
// once; the following tick stays on the grid, at least half a period later, so
// that late ticks never come in a burst. (The link engine reads a reply two
// ticks after its request; two ticks in quick succession would cut that wait.)
#pragma once

#include <chrono>

namespace configcli {

class TickSchedule {
public:
    using Clock = std::chrono::steady_clock;

    TickSchedule(Clock::time_point start, Clock::duration period)
        : m_start(start), m_due(start), m_period(period) {}

    Clock::time_point due() const { return m_due; }
    bool isDue(Clock::time_point now) const { return now >= m_due; }

    // The tick due has just run at `now`: the next is the first grid point at
    // least half a period after `now`.
    void advance(Clock::time_point now);

private:
    Clock::time_point m_start;
    Clock::time_point m_due;
    Clock::duration m_period;
};

}  // namespace configcli
