// Test helper: a private configuration folder for one test.
//
// Creates a temporary folder, points XDG_CONFIG_HOME at it for the test's life
// and removes it afterwards, so that port numbers and profiles written by the
// test never touch the user's own files.
#pragma once

#include <optional>
#include <string>

namespace platform::testing {

class TempConfigHome {
public:
    TempConfigHome();
    ~TempConfigHome();
    TempConfigHome(const TempConfigHome&) = delete;
    TempConfigHome& operator=(const TempConfigHome&) = delete;

    // The temporary folder (what XDG_CONFIG_HOME now names).
    const std::string& root() const { return m_root; }
    // root()/kelo, where this software keeps its files.
    std::string keloDir() const { return m_root + "/kelo"; }
    std::string portsIni() const { return keloDir() + "/ports.ini"; }

private:
    std::string m_root;
    std::optional<std::string> m_previous;
};

}  // namespace platform::testing
