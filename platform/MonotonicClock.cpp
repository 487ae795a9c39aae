/*
 * Reads the steady clock in milliseconds; the 32-bit reading is the 64-bit one cut to its low
 * bits, so it wraps.
 */
#include "MonotonicClock.h"

#include <chrono>

namespace platform {

std::uint64_t millisecondClockWithoutWrap() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t millisecondClock() {
    return static_cast<std::uint32_t>(millisecondClockWithoutWrap());
}

}  // namespace platform
