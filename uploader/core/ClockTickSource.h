// Ticks from the steady clock for programs without a window: every 100 ms since
// construction, sleeping on the port between them. Like a window timer it never
// delivers a backlog: ticks missed while nobody waited count as one.
#pragma once

#include <chrono>

#include "TickSource.h"

namespace kelofw {

class ClockTickSource : public TickSource {
public:
    ClockTickSource();
    int waitForDataOrTick(platform::WaitHandle port) override;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_nextTick;
};

}  // namespace kelofw
