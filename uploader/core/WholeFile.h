// Writes a file whole or not at all: the bytes go to a new temporary file beside
// it, which then takes the file's place, so that a failure (no room, no right to
// write) leaves an old file as it was and no half-written one behind. A
// symbolic link stays, and the file it names is replaced.
#pragma once

#include <string>

namespace kelofw {

// True when `path` now holds `bytes`; otherwise `error` says why.
bool writeWholeFile(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace kelofw
