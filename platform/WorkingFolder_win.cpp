/*
 * Reads and sets the working folder through std::filesystem with error codes, so a failure gives
 * an empty name or false instead of an exception.
 */
#include <filesystem>
#include <system_error>

#include "Utf8Path.h"
#include "WorkingFolder.h"

namespace platform {

namespace fs = std::filesystem;

std::string currentFolder() {
    std::error_code error;
    const fs::path folder = fs::current_path(error);
    return error ? std::string() : utf8FromPath(folder);
}

bool enterFolder(const std::string& path) {
    std::error_code error;
    fs::current_path(pathFromUtf8(path), error);
    return !error;
}

}  // namespace platform
