#include "ClockTickSource.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

namespace kelofw {

namespace {

constexpr auto kTick = std::chrono::milliseconds(kTickMs);

}  // namespace

ClockTickSource::ClockTickSource() : m_nextTick(Clock::now() + kTick) {}

int ClockTickSource::waitForDataOrTick(int fd) {
    auto now = Clock::now();
    if (now < m_nextTick) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(m_nextTick - now);
        timespec timeout{};
        timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
        pollfd pfd{fd, POLLIN, 0};
        // With fd -1 poll ignores the entry and simply sleeps.
        (void)::ppoll(&pfd, 1, &timeout, nullptr);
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
