#include "LocalTime.h"

#include <time.h>

namespace platform {

std::optional<std::tm> localTime(std::int64_t secondsSince1970) {
    const auto seconds = static_cast<__time64_t>(secondsSince1970);
    ::_tzset();  // follow a changed TZ
    std::tm local{};
    if (::_localtime64_s(&local, &seconds) != 0) {
        return std::nullopt;
    }
    return local;
}

std::optional<long> utcOffsetSeconds(std::int64_t secondsSince1970) {
    // The local calendar time read back as if it were UTC, less the moment.
    std::optional<std::tm> local = localTime(secondsSince1970);
    if (!local) {
        return std::nullopt;
    }
    const __time64_t asUtc = ::_mkgmtime64(&*local);
    if (asUtc == -1) {
        return std::nullopt;
    }
    return static_cast<long>(asUtc - static_cast<__time64_t>(secondsSince1970));
}

}  // namespace platform
