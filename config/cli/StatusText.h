// What `kelo-config-cli status` prints: the device's values after a poll
// cycle, in the words of the window.
#pragma once

#include <string>

#include "DeviceState.h"

namespace configcli {

// "Firmware Rev = " and the revision, each status lamp as "caption = on" or
// "caption = off" in the window's order, the clock text, the service text, and
// the seventeen lines of the settings report that Save All writes. Lines end
// with "\n".
std::string statusText(const devicelink::DeviceState& device);

}  // namespace configcli
