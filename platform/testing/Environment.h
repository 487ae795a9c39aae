// Test helpers: change the process environment the same way on every system.
#pragma once

#include <optional>
#include <string>

namespace platform::testing {

// Sets `name` to `value`, or removes it when there is no value.
void setEnvironment(const std::string& name, const std::optional<std::string>& value);

// Sets TZ (or removes it) and makes the C library read it again. Zones written
// as a name of three letters and an offset ("XXX-2", "EST5EDT") read the same
// on every system.
void useTimeZone(const std::optional<std::string>& zone);

}  // namespace platform::testing
