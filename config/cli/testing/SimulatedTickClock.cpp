#include "testing/SimulatedTickClock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "LinkEngine.h"
#include "testing/AnsweredTicks.h"

namespace configcli::testing {

void SimulatedTickClock::sleepUntil(TimePoint due, const devicelink::LinkEngine& engine) {
    // A request has gone out in the last tick (the engine waits two ticks for
    // every reply): let the device answer it before time moves on.
    if (engine.replyWait() == 2 && m_device && !m_waitedForAnswer) {
        if (devicelink::testing::waitForAnswer(engine, *m_device, m_requestsSeen)) {
            m_requestsSeen = m_device->requestCount();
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
