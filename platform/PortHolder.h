// The system's side of port trouble: turning an open's failure into a
// PortTrouble, telling whether a device may be opened without opening it, and
// finding the processes that hold a device open (as fuser does).
#pragma once

#include <string>
#include <vector>

#include "PortTrouble.h"

namespace platform {

// The trouble behind the system error `systemError` from opening `path`. A busy
// device names its holder where the system shows it; a refused one names the
// group that may open it.
PortTrouble troubleForOpenError(int systemError, const std::string& path);

// Whether this user may open `path` now, judged without opening it (an open
// raises DTR, which resets some boards). None when nothing stands in the way
// that can be seen from outside; a port that another program holds passes.
PortTrouble checkPortAccess(const std::string& path);

// Every process that has the device behind `path` open, this one included,
// as far as this user may see (root sees all), by increasing process id.
std::vector<PortHolder> findPortHolders(const std::string& path);

// This program's process id.
int currentProcessId();

}  // namespace platform
