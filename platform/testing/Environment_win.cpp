#include <stdlib.h>
#include <time.h>

#include "testing/Environment.h"

namespace platform::testing {

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    // An empty value removes the variable.
    ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

void useTimeZone(const std::optional<std::string>& zone) {
    setEnvironment("TZ", zone);
    ::_tzset();
}

}  // namespace platform::testing
