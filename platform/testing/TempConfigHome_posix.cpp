/*
 * Gives a test its own configuration folder by creating a uniquely named temporary folder and
 * pointing XDG_CONFIG_HOME at it. Any earlier value is kept and put back on destruction, or the
 * variable is unset, and then the folder is deleted with everything in it.
 */
#include "testing/TempConfigHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform::testing {

TempConfigHome::TempConfigHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelo-config-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable string;
    // without a folder the test cannot run, so failure aborts.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    m_root = pattern;
    if (const char* previous = std::getenv("XDG_CONFIG_HOME")) {
        m_previous = previous;
    }
    ::setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
}

TempConfigHome::~TempConfigHome() {
    if (m_previous) {
        ::setenv("XDG_CONFIG_HOME", m_previous->c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

}  // namespace platform::testing
