#include <stdlib.h>
#include <time.h>

#include "WideText.h"
#include "testing/Environment.h"

namespace platform::testing {

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    // Wide, so that a value with letters outside the ANSI code page arrives
    // whole; an empty value removes the variable.
    ::_wputenv_s(wideFromUtf8(name).c_str(), value ? wideFromUtf8(*value).c_str() : L"");
}

void useTimeZone(const std::optional<std::string>& zone) {
    setEnvironment("TZ", zone);
    ::_tzset();
}

}  // namespace platform::testing
