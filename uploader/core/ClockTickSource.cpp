#include "ClockTickSource.h"

namespace kelofw {

namespace {

constexpr auto kTick = std::chrono::milliseconds(kTickMs);

}  // namespace

ClockTickSource::ClockTickSource() : m_nextTick(Clock::now() + kTick) {}

int ClockTickSource::waitForDataOrTick(platform::WaitHandle port) {
    auto now = Clock::now();
    if (now < m_nextTick) {
        (void)platform::waitForHandle(port, m_nextTick - now);
        now = Clock::now();
    }
    if (now < m_nextTick) {
        return 0;
    }
    // One tick, however late; the next falls on the following 100 ms step.
    while (m_nextTick <= now) {
        m_nextTick += kTick;
    }
    return 1;
}

}  // namespace kelofw
