// A COM number lent to a simulated device for as long as it runs.
//
// Simulators register their pseudo-terminal under a number the user chooses.
// The lease refuses a number that a real device present now holds, and gives
// the number back as it was when it ends, so that running a simulator never
// costs a real adapter its number.
#pragma once

#include <optional>
#include <string>

#include "FileLock.h"

namespace platform {

class PortLease {
public:
    PortLease() = default;
    ~PortLease();
    PortLease(const PortLease&) = delete;
    PortLease& operator=(const PortLease&) = delete;

    // Registers `path` as `number` in the registry file `iniPath` (the default
    // file when empty). False, with error() saying why, when the number belongs
    // to a real device that is present now or the file cannot be written.
    bool take(int number, const std::string& path, const std::string& iniPath = {});

    // Restores what the number named before, unless someone changed the entry
    // meanwhile. Done by the destructor too.
    void giveBack();

    std::optional<int> number() const { return m_number; }
    const std::string& error() const { return m_error; }

private:
    std::optional<int> m_number;
    std::string m_iniPath;
    FileLock m_lease;
    std::string m_error;
};

}  // namespace platform
