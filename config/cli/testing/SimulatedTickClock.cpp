#include "testing/SimulatedTickClock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "LinkEngine.h"
#include "testing/QueuedBytes.h"

namespace configcli::testing {

void SimulatedTickClock::sleepUntil(TimePoint due, const devicelink::LinkEngine& engine) {
    // A request has gone out in the last tick (the engine waits two ticks for
    // every reply): let the device answer it before time moves on.
    if (engine.replyWait() == 2 && m_device && !m_waitedForAnswer) {
        if (m_device->waitForRequests(m_requestsSeen + 1, 3000)) {
            m_requestsSeen = m_device->requestCount();
            platform::testing::waitForQueuedBytes(engine.port().waitHandle(),
                                                  m_device->lastAnswerSize());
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
