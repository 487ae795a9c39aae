// The reply wait inside a window: sleeps in the event loop until the port has
// bytes or any event comes (the tick timer's tick, painting, a click), and handles what
// came. Ticks reach the wait through the tick timer, so this source counts none itself.
#pragma once

#include <memory>

#include "TickSource.h"

namespace kelofw {

class PortNotifier;

class QtTickSource : public TickSource {
public:
    QtTickSource();
    ~QtTickSource() override;
    int waitForDataOrTick(platform::WaitHandle port) override;

private:
    std::unique_ptr<PortNotifier> m_notifier;
    platform::WaitHandle m_port;
};

}  // namespace kelofw
