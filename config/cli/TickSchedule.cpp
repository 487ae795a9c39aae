#include "TickSchedule.h"

namespace configcli {

void TickSchedule::advance(Clock::time_point now) {
    const Clock::time_point earliest = now + m_period / 2;
    if (earliest <= m_start) {
        m_due = m_start + m_period;
        return;
    }
    // The first grid point at or after `earliest`, counted from the start so
    // that rounding never accumulates.
    const auto periods = (earliest - m_start + m_period - Clock::duration(1)) / m_period;
    m_due = m_start + periods * m_period;
}

}  // namespace configcli
