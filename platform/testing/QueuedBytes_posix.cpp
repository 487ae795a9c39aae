/*
 * Polls the line's count of unread bytes every 200 microseconds until enough are waiting or the
 * deadline passes, timed on a steady clock.
 */
#include <sys/ioctl.h>

#include <thread>

#include "testing/QueuedBytes.h"

namespace platform::testing {

bool waitForQueuedBytes(WaitHandle line, std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int available = 0;
        // A failing ioctl, as on an invalid handle, ends the wait at once with false.
        if (::ioctl(static_cast<int>(line.native()), FIONREAD, &available) != 0) {
            return false;
        }
        if (static_cast<std::size_t>(available) >= count) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace platform::testing
