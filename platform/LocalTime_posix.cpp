#include "LocalTime.h"

#include <time.h>

namespace platform {

std::optional<std::tm> localTime(std::int64_t secondsSince1970) {
    const auto seconds = static_cast<time_t>(secondsSince1970);
    ::tzset();  // follow a changed TZ; localtime_r need not look again by itself
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
        return std::nullopt;
    }
    return local;
}

std::optional<long> utcOffsetSeconds(std::int64_t secondsSince1970) {
    const auto seconds = static_cast<time_t>(secondsSince1970);
    ::tzset();
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
        return std::nullopt;
    }
    return local.tm_gmtoff;
}

}  // namespace platform
