#include "TimeText.h"

#include <cstdint>
#include <cstdio>

#include "LocalTime.h"

namespace devicelink {

namespace {

// Written out field by field as the C locale's "%x" and "%X" read, whatever
// the process locale is: the window labels its dates "(MM/DD/YY)" and the event
// lists must read the same on every desktop and every system.
enum class Part { Date, Time };

std::string format(std::int64_t timeValue, Part part, const char* unknown) {
    if (timeValue < 0) {
        return unknown;
    }
    const auto local = platform::localTime(timeValue);
    if (!local) {
        return unknown;
    }
    char text[32];
    if (part == Part::Date) {
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", local->tm_mon + 1, local->tm_mday,
                      local->tm_year % 100);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", local->tm_hour, local->tm_min,
                      local->tm_sec);
    }
    return text;
}

}  // namespace

std::string formatDate(std::int64_t timeValue) {
    return format(timeValue, Part::Date, kUnknownDate);
}

std::string formatTime(std::int64_t timeValue) {
    return format(timeValue, Part::Time, kUnknownTime);
}

std::int64_t timeValueFromBytes(int b0, int b1, int b2, int b3) {
    const std::uint32_t bits =
        static_cast<std::uint32_t>(b0 & 0xFF) | static_cast<std::uint32_t>(b1 & 0xFF) << 8 |
        static_cast<std::uint32_t>(b2 & 0xFF) << 16 | static_cast<std::uint32_t>(b3 & 0xFF) << 24;
    return static_cast<std::int32_t>(bits);
}

}  // namespace devicelink
