#include "Utf8Path.h"

namespace platform {

// POSIX file names are bytes: what the user typed or the system gave is kept.
std::filesystem::path pathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(utf8);
}

std::string utf8FromPath(const std::filesystem::path& path) {
    return path.generic_string();
}

}  // namespace platform
