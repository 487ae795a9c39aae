// The PC's local time of a moment, following the time zone as it is now set
// (a changed TZ included), without the process locale playing any part.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace platform {

// Seconds since 1970-01-01 00:00 UTC as local calendar time; nothing when the
// system cannot convert the value.
std::optional<std::tm> localTime(std::int64_t secondsSince1970);

// How far local time is ahead of UTC at that moment, in seconds (negative west
// of Greenwich); nothing when the system cannot convert the value.
std::optional<long> utcOffsetSeconds(std::int64_t secondsSince1970);

}  // namespace platform
