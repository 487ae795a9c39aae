#include "PortList.h"

namespace kelofw {

std::vector<PortEntry> listPorts(UploaderPort& port) {
    std::vector<PortEntry> entries;
    for (int n = 1; n <= kHighestListedPort; ++n) {
        if (port.portExists(n)) {
            entries.push_back({n, "COM" + std::to_string(n), port.describe(n).value_or("")});
        }
    }
    return entries;
}

}  // namespace kelofw
