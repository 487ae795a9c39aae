// What `kelo-config-cli status` prints: the window's texts after a poll cycle.
#pragma once

#include <string>

#include "DialogControls.h"

namespace configcli {

// "Firmware Rev = " and the revision, each status lamp as "caption = on" or
// "caption = off" in the window's order, the clock text, the service text, and
// the seventeen lines of the settings report that Save All writes. Lines end
// with "\n".
std::string statusText(devicelink::DialogControls& window, const std::string& firmwareRev);

}  // namespace configcli
