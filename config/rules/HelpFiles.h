// Where Help looks for the user manual, and how the COM port field tells the
// user which port numbers exist.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PortRegistry.h"

namespace configui {

inline constexpr char kManualFileName[] = "kelo manual.pdf";
inline constexpr char kHelpNotFoundMessage[] = "Help files not found !\n Navigate to find";

// The manual in `folder`, however long the folder's path is.
std::string manualPath(const std::string& folder);

// The documentation folder of the installed program whose program file lies in
// `programFolder` (/usr/bin gives /usr/share/doc/kelo).
std::string installedDocFolder(const std::string& programFolder);

// Where Help looks for the manual, in this order: the working folder (the
// folder of the last saved file), the program's own folder (a copy carried with
// its manual), and the installed documentation folder. Unknown (empty) folders
// are left out.
std::vector<std::string> manualFolders(const std::string& workingFolder,
                                       const std::string& programFolder);

// The first of the folders that holds the manual as a file: the manual's path.
std::optional<std::string> findManual(const std::vector<std::string>& folders);

// The program's current working directory; empty if it cannot be had.
std::string currentDirectory();

// The folder part of a file path ("/a/b.txt" gives "/a").
std::string folderOf(const std::string& filePath);

// The COM port field's tooltip: each number present now with its device, and
// the reason `troubleOf` gives for one this user cannot open. When the last
// connection attempt failed, `lastFailure` ("COM1: permission denied (dialout
// group)") comes first, as the status line shows it.
std::string portListHint(
    const std::vector<platform::PortInfo>& ports, const std::string& lastFailure = {},
    const std::function<std::string(const platform::PortInfo&)>& troubleOf = {});

}  // namespace configui
