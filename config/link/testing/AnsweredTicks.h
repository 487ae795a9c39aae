// Test helper: link ticks against the simulated device that do not wait out
// the link timer. After a tick that sent a request, it waits until the device
// has answered and the answer is on the line, so that the next tick finds it.
#pragma once

#include <cstddef>

#include "DeviceSimulator.h"
#include "LinkEngine.h"

namespace devicelink::testing {

inline constexpr int kAnswerWaitMilliseconds = 3000;

// The tick just run sent request number `requestsBefore + 1` to `device`:
// waits for the device to see it and for its answer (none when the device
// hung up) to be on the line. False when that did not happen in time.
bool waitForAnswer(const LinkEngine& engine, const devicesim::DeviceSimulator& device,
                   std::size_t requestsBefore, int timeoutMs = kAnswerWaitMilliseconds);

// One link tick; when it sent a request, waits for the answer as above.
bool tickAndWaitForAnswer(LinkEngine& engine, const devicesim::DeviceSimulator& device,
                          int timeoutMs = kAnswerWaitMilliseconds);

}  // namespace devicelink::testing
