// Writes a report file the way a text-mode file is written on the device's
// service PCs: every "\n" is stored as CR LF, every other character as one byte.
#pragma once

#include <string>

namespace configui {

struct FileWriteResult {
    bool ok = false;
    std::string error;  // the system's reason when not ok
};

// "a\nb" gives "a\r\nb".
std::string withCrLf(const std::string& text);

// Replaces the file at `path` with `text` (CR LF line ends), or creates it.
// The new content goes to a temporary file beside it first and then takes the
// old file's place, so a failure (no permission, full disk) leaves any old file
// whole and no half-written one behind. A file the user may not write is not
// replaced. A pipe or a device is written into, and so is an existing file in
// a folder where no temporary file can be made.
FileWriteResult writeTextFile(const std::string& path, const std::string& text);

// The message that tells the user a file could not be saved.
std::string saveFailedMessage(const std::string& path, const std::string& error);

}  // namespace configui
