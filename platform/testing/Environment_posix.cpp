/*
 * Changes the environment with setenv and unsetenv, and calls tzset after TZ changes so that
 * local-time functions read the new zone.
 */
#include <stdlib.h>
#include <time.h>

#include "testing/Environment.h"

namespace platform::testing {

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

void useTimeZone(const std::optional<std::string>& zone) {
    // An empty optional removes TZ.
    setEnvironment("TZ", zone);
    ::tzset();
}

}  // namespace platform::testing
