/*
 * Does the same on Windows with APPDATA instead: it creates a folder under the temp directory with
 * a random number in its name, saves any earlier APPDATA as UTF-8, and on destruction restores or
 * clears APPDATA before deleting the folder.
 */
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "WideText.h"
#include "testing/TempConfigHome.h"

namespace platform::testing {

namespace fs = std::filesystem;

// On Windows the settings live under %APPDATA%: that is what points elsewhere.
TempConfigHome::TempConfigHome() {
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    // create_directory returns false when the name already exists, so a collision only draws
    // another number; the loop ends once m_root is set and aborts when a draw fails after the
    // counter passes 100.
    for (int attempt = 0; m_root.empty(); ++attempt) {
        const fs::path candidate = base / ("kelo-config-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            m_root = candidate.generic_string();
        } else if (attempt > 100) {
            std::abort();
        }
    }
    if (const wchar_t* previous = ::_wgetenv(L"APPDATA")) {
        m_previous = utf8FromWide(previous);
    }
    ::_wputenv_s(L"APPDATA", wideFromUtf8(m_root).c_str());
}

TempConfigHome::~TempConfigHome() {
    // An empty value removes the variable.
    ::_wputenv_s(L"APPDATA", m_previous ? wideFromUtf8(*m_previous).c_str() : L"");
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

}  // namespace platform::testing
