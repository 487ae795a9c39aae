#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "testing/TempConfigHome.h"

namespace platform::testing {

namespace fs = std::filesystem;

// On Windows the settings live under %APPDATA%: that is what points elsewhere.
TempConfigHome::TempConfigHome() {
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; m_root.empty(); ++attempt) {
        const fs::path candidate = base / ("kelo-config-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            m_root = candidate.generic_string();
        } else if (attempt > 100) {
            std::abort();
        }
    }
    if (const char* previous = std::getenv("APPDATA")) {
        m_previous = previous;
    }
    ::_putenv_s("APPDATA", m_root.c_str());
}

TempConfigHome::~TempConfigHome() {
    // An empty value removes the variable.
    ::_putenv_s("APPDATA", m_previous ? m_previous->c_str() : "");
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

}  // namespace platform::testing
