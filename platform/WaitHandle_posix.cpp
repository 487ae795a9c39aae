#include "WaitHandle.h"

#include <poll.h>

#include <ctime>

namespace platform {

bool waitForHandle(WaitHandle handle, std::chrono::nanoseconds timeout) {
    if (timeout.count() < 0) {
        timeout = {};
    }
    timespec limit{};
    limit.tv_sec = static_cast<time_t>(timeout.count() / 1'000'000'000);
    limit.tv_nsec = static_cast<long>(timeout.count() % 1'000'000'000);
    // With fd -1 poll ignores the entry and simply sleeps.
    pollfd pfd{handle.valid() ? static_cast<int>(handle.native()) : -1, POLLIN, 0};
    return ::ppoll(&pfd, 1, &limit, nullptr) > 0;
}

}  // namespace platform
