// A millisecond clock that never goes backwards.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start; wraps after about 49.7 days, so compare
// two readings by their unsigned difference.
std::uint32_t millisecondClock();

// The same clock without the wrap, for measuring longer spans.
std::uint64_t millisecondClockWithoutWrap();

}  // namespace platform
