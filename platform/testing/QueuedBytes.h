// Test helper: waiting for a simulated device's answer to be on the line, so
// that a test can tick the link the moment the bytes are there instead of
// waiting out the link's own timers.
#pragma once

#include <chrono>
#include <cstddef>

#include "WaitHandle.h"

namespace platform::testing {

// True once at least `count` bytes wait to be read on the open line behind
// `line`; false when `timeout` passed first or the line cannot be asked.
bool waitForQueuedBytes(WaitHandle line, std::size_t count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(2));

}  // namespace platform::testing
