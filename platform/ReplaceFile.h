// Replacing a file whole or not at all.
#pragma once

#include <string>

namespace platform {

// Writes `bytes` into a new temporary file beside `path`, which then takes
// `path`'s place, so that a failure (no room, no right to write) leaves an old
// file as it was and nothing half-written behind. `path` names the file itself
// (links already followed). Returns "" on success, else why not.
std::string replaceFileWith(const std::string& path, const std::string& bytes);

}  // namespace platform
