/*
 * Lists the COM ports to offer by asking the port layer about each number from 1 to
 * kHighestListedPort after one registry refresh.
 */
#include "PortList.h"

namespace kelofw {

std::vector<PortEntry> listPorts(UploaderPort& port) {
    std::vector<PortEntry> entries;
    port.refreshRegistry();
    for (int n = 1; n <= kHighestListedPort; ++n) {
        // Empty means no device at that number; a value that tests true becomes the shown trouble
        // line.
        const auto trouble = port.presentPort(n);
        if (!trouble) {
            continue;
        }
        const std::string name = platform::comName(n);
        const std::string description = port.describe(n).value_or("");
        entries.push_back(
            {n, name, description, *trouble ? platform::troubleLine(name, {}, *trouble) : ""});
    }
    return entries;
}

}  // namespace kelofw
