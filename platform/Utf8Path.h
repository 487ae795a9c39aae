// File names inside this software are UTF-8 on every system. These turn them
// into the system's own path type and back: on Windows a wide (UTF-16) path, so
// that names with letters outside the ANSI code page (José, Дмитрий) reach the
// file system whole; on POSIX the bytes as they are.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The path a UTF-8 file name names. Bytes that are no UTF-8 become U+FFFD on
// Windows (such a name cannot be typed there) and stay as they are on POSIX.
std::filesystem::path pathFromUtf8(const std::string& utf8);

// A path as UTF-8 text with forward slashes, which every system here takes.
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace platform
