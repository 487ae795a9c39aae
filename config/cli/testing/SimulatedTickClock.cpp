#include "testing/SimulatedTickClock.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "LinkEngine.h"

namespace configcli::testing {

namespace {

// Waits until `count` bytes can be read from the line, for at most two seconds.
void waitForBytes(const devicelink::LinkEngine& engine, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        int available = 0;
        if (::ioctl(static_cast<int>(engine.port().waitHandle().native()), FIONREAD, &available) != 0 ||
            static_cast<std::size_t>(available) >= count) {
            return;
        }
        std::this_thread::yield();
    }
}

}  // namespace

void SimulatedTickClock::sleepUntil(TimePoint due, const devicelink::LinkEngine& engine) {
    // A request has gone out in the last tick (the engine waits two ticks for
    // every reply): let the device answer it before time moves on.
    if (engine.replyWait() == 2 && m_device && !m_waitedForAnswer) {
        if (m_device->waitForRequests(m_requestsSeen + 1, 3000)) {
            m_requestsSeen = m_device->requestCount();
            waitForBytes(engine, m_device->lastAnswerSize());
        }
        m_waitedForAnswer = true;
    } else if (engine.replyWait() != 2) {
        m_waitedForAnswer = false;
    }
    if (onSleep) {
        onSleep(engine);
    }
    m_now = std::max(m_now, due);
}

}  // namespace configcli::testing
