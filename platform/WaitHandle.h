// Something a program can sleep on until a serial port has bytes to read.
//
// It is opaque on purpose: a descriptor on POSIX, an event object on Windows.
// Event loops turn it into their own watcher (a socket notifier, a Windows event
// notifier); plain programs sleep on it with waitForHandle().
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

class WaitHandle {
public:
    WaitHandle() = default;  // watches nothing
    explicit WaitHandle(std::intptr_t native) : m_native(native) {}

    bool valid() const { return m_native != kNone; }
    // The system's value: a file descriptor on POSIX, a HANDLE on Windows.
    std::intptr_t native() const { return m_native; }

    friend bool operator==(const WaitHandle&, const WaitHandle&) = default;

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t m_native = kNone;
};

// Sleeps until `handle` is ready or `timeout` has passed; an invalid handle
// just sleeps. True when the handle became ready.
bool waitForHandle(WaitHandle handle, std::chrono::nanoseconds timeout);

}  // namespace platform
