// The COM ports offered for an upload.
#pragma once

#include <string>
#include <vector>

#include "UploaderPort.h"

namespace kelofw {

inline constexpr int kHighestListedPort = 16;

struct PortEntry {
    int number = 0;
    std::string text;         // "COM3"
    std::string description;  // the device behind the number
    std::string trouble;      // why it cannot be opened now; empty when it can
};

// COM1 to COM16 whose device is present now, by increasing number, read afresh
// from the registry. A port this user cannot open is listed with the reason,
// so that the user learns what to fix instead of missing it.
std::vector<PortEntry> listPorts(UploaderPort& port);

}  // namespace kelofw
