// The process's working folder, named in UTF-8 on every system.
#pragma once

#include <string>

namespace platform {

// The working folder; empty when the system cannot tell.
std::string currentFolder();

// Makes `path` the working folder; false when it cannot be entered.
bool enterFolder(const std::string& path);

}  // namespace platform
