#include "TimeText.h"

#include <locale.h>
#include <time.h>

#include <cstdint>

namespace devicelink {

namespace {

// The C locale, whatever the process locale is: the window labels its dates
// "(MM/DD/YY)" and the event lists must read the same on every desktop.
locale_t classicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

std::string format(std::int64_t timeValue, const char* conversion, const char* unknown) {
    if (timeValue < 0) {
        return unknown;
    }
    const auto seconds = static_cast<time_t>(timeValue);
    ::tzset();  // follow a changed TZ; localtime_r need not look again by itself
    tm local{};
    const locale_t locale = classicLocale();
    if (locale == static_cast<locale_t>(0) || ::localtime_r(&seconds, &local) == nullptr) {
        return unknown;
    }
    char text[64];
    const std::size_t length = ::strftime_l(text, sizeof text, conversion, &local, locale);
    return length == 0 ? std::string(unknown) : std::string(text, length);
}

}  // namespace

std::string formatDate(std::int64_t timeValue) {
    return format(timeValue, "%x", kUnknownDate);
}

std::string formatTime(std::int64_t timeValue) {
    return format(timeValue, "%X", kUnknownTime);
}

std::int64_t timeValueFromBytes(int b0, int b1, int b2, int b3) {
    const std::uint32_t bits =
        static_cast<std::uint32_t>(b0 & 0xFF) | static_cast<std::uint32_t>(b1 & 0xFF) << 8 |
        static_cast<std::uint32_t>(b2 & 0xFF) << 16 | static_cast<std::uint32_t>(b3 & 0xFF) << 24;
    return static_cast<std::int32_t>(bits);
}

}  // namespace devicelink
