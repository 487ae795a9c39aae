/*
 * Carries a COM number lease through PortRegistry: take() refreshes a registry on the chosen file,
 * refuses a number a present device other than a pseudo-terminal holds, and keeps the lock from
 * lend(); giveBack() hands that lock to endLease() on a fresh registry for the same file.
 */
#include "PortLease.h"

#include <utility>

#include "PortRegistry.h"

namespace platform {

PortLease::~PortLease() {
    giveBack();
}

bool PortLease::take(int number, const std::string& path, const std::string& iniPath) {
    // Giving back first means one object never holds two leases.
    giveBack();
    m_error.clear();
    PortRegistry registry(iniPath);
    registry.refresh();
    // A present holder that is a pseudo-terminal does not block the number.
    if (const auto holder = registry.find(number); holder && !isPseudoTerminal(holder->path)) {
        m_error =
            comName(number) + " belongs to " + holder->description + "; choose another number";
        return false;
    }
    // A stale entry of an earlier simulator is not worth restoring.
    std::optional<std::string> previous = registry.pathOf(number);
    if (previous && isPseudoTerminal(*previous)) {
        previous.reset();
    }
    m_lease = registry.lend(number, path, previous);
    if (!m_lease.held()) {
        m_error = registry.readProblem().empty()
                      ? "cannot write the port registry " + registry.iniPath()
                      : registry.readProblem();
        return false;
    }
    m_number = number;
    m_iniPath = iniPath;
    return true;
}

void PortLease::giveBack() {
    if (!m_number) {
        return;
    }
    PortRegistry(m_iniPath).endLease(std::move(m_lease));
    m_number.reset();
}

}  // namespace platform
