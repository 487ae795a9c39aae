// Dates and times as the device link shows them: the PC's local time, month/day/
// two-digit year and 24-hour time, whatever locale the process runs in.
#pragma once

#include <cstdint>
#include <string>

namespace devicelink {

// Seconds since 1970-01-01 00:00 UTC. A value before 1970 (a device's erased
// memory reads as all bits set, which is negative as a 32-bit count) or one
// the PC cannot convert gives the unknown texts below.
std::string formatDate(std::int64_t timeValue);  // "%x" of the C locale: 07/01/13
std::string formatTime(std::int64_t timeValue);  // "%X" of the C locale: 14:05:09

inline constexpr const char* kUnknownDate = "--/--/--";
inline constexpr const char* kUnknownTime = "--:--:--";

// Bytes 0 to 3 as a signed little-endian 32-bit count, as the device sends times.
std::int64_t timeValueFromBytes(int b0, int b1, int b2, int b3);

}  // namespace devicelink
