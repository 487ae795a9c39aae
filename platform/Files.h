// The few file operations whose calls differ between systems, for the INI file
// and the folders of this software's settings.
#pragma once

#include <string>

namespace platform {

// Makes the folder `path` (its parent must exist), open to this user only where
// the system has such modes. True when the folder exists afterwards.
bool makePrivateFolder(const std::string& path);

// Creates `path` for writing in binary mode, failing when it exists already; the
// descriptor is not inherited by programs started later. -1 (and errno) on failure.
int createNewFile(const std::string& path);

// This process's number, for temporary names of its own.
int processNumber();

}  // namespace platform
