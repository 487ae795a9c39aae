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

}  // namespace platform
