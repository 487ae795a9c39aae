// The time the link session runs on: the steady clock and a sleep until the
// next tick is due. Tests put in a clock of their own that does not wait out
// the ticks.
#pragma once

#include <chrono>
#include <thread>

namespace devicelink {
class LinkEngine;
}

namespace configcli {

class TickClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~TickClock() = default;
    virtual TimePoint now() = 0;
    // Returns at `due` or later. `engine` is the engine as the last tick left it.
    virtual void sleepUntil(TimePoint due, const devicelink::LinkEngine& engine) = 0;
};

class SteadyTickClock final : public TickClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(TimePoint due, const devicelink::LinkEngine&) override {
        std::this_thread::sleep_until(due);
    }
};

}  // namespace configcli
