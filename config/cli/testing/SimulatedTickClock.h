// Test helper: a tick clock whose time moves only when the session sleeps, and
// which, instead of waiting out the 240 ms before a reply is read, waits until
// the simulated device has answered and its answer is on the line. Sessions
// then run as fast as the device answers, in the same order of ticks.
#pragma once

#include <cstddef>
#include <functional>

#include "DeviceSimulator.h"
#include "TickClock.h"

namespace configcli::testing {

class SimulatedTickClock : public TickClock {
public:
    // `device` may be null when no device is on the line.
    explicit SimulatedTickClock(const devicesim::DeviceSimulator* device)
        : m_device(device), m_requestsSeen(device ? device->requestCount() : 0) {}

    TimePoint now() override { return m_now; }
    void sleepUntil(TimePoint due, const devicelink::LinkEngine& engine) override;

    // Simulated time since the start.
    std::chrono::steady_clock::duration elapsed() const { return m_now - TimePoint(); }
    // Called at every sleep, e.g. to stop the session at a chosen moment.
    std::function<void(const devicelink::LinkEngine&)> onSleep;

private:
    const devicesim::DeviceSimulator* m_device;
    TimePoint m_now{};
    std::size_t m_requestsSeen = 0;
    bool m_waitedForAnswer = false;
};

}  // namespace configcli::testing
