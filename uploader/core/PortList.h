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
};

// COM1 to COM16 that can be opened now, by increasing number.
std::vector<PortEntry> listPorts(UploaderPort& port);

}  // namespace kelofw
