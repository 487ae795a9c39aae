// Questions about a named file, and opening it for reading, with file names in
// UTF-8 on every system (wide calls on Windows, see Utf8Path.h).
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// True when `path` names a regular file (a link to one counts).
bool isRegularFile(const std::string& path);

// Opens `path` for reading bytes as they are; nullptr (and errno) on failure.
std::FILE* openForReading(const std::string& path);

}  // namespace platform
