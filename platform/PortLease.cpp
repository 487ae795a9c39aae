#include "PortLease.h"

#include "PortRegistry.h"

namespace platform {

PortLease::~PortLease() {
    giveBack();
}

bool PortLease::take(int number, const std::string& path, const std::string& iniPath) {
    giveBack();
    m_error.clear();
    PortRegistry registry(iniPath);
    registry.refresh();
    if (const auto holder = registry.find(number); holder && !isPseudoTerminal(holder->path)) {
        m_error =
            comName(number) + " belongs to " + holder->description + "; choose another number";
        return false;
    }
    const std::optional<std::string> previous = registry.pathOf(number);
    if (!registry.assign(number, path)) {
        m_error = "cannot write the port registry " + registry.iniPath();
        return false;
    }
    m_number = number;
    m_path = path;
    m_iniPath = iniPath;
    // A stale entry of an earlier simulator is not worth restoring.
    m_previous = previous && !isPseudoTerminal(*previous) ? previous : std::nullopt;
    return true;
}

void PortLease::giveBack() {
    if (!m_number) {
        return;
    }
    PortRegistry registry(m_iniPath);
    registry.refresh();
    if (registry.pathOf(*m_number) == m_path) {
        if (m_previous) {
            registry.assign(*m_number, *m_previous);
        } else {
            registry.release(*m_number);
        }
    }
    m_number.reset();
}

}  // namespace platform
