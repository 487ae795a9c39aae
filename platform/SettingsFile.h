// Reading the small text files of the configuration folder (ports.ini, the
// profile) so that no file there can hurt the program reading it.
//
// Only a regular file is read, and only up to kSettingsFileLimit bytes: a link
// to a device, a named pipe, a folder or a huge file is refused at once with a
// message naming the file and why, instead of blocking for ever or filling the
// memory. Opening never waits (a pipe nobody writes into would hold the program
// on open), and the kind is checked on the opened file, not on its name, so
// that a swap between check and read changes nothing.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Far beyond any real settings file: they hold a few lines.
inline constexpr std::size_t kSettingsFileLimit = 1024 * 1024;

struct SettingsText {
    enum class State {
        Read,     // `text` holds the whole file
        Missing,  // there is no such file: use the defaults
        Refused,  // the file is there but cannot be read: `problem` says why
    };
    State state = State::Missing;
    std::string text;
    std::string problem;  // "cannot read <path>: <why>"
};

SettingsText readSettingsFile(const std::string& path);

// The refusal of `path` for the reason `why`, and the reason for a file past
// the limit: the same words from every system's reader.
SettingsText refusedSettingsFile(const std::string& path, const std::string& why);
std::string settingsFileTooLarge();

// Hands a message about an unreadable settings file to the user. The default
// prints it on the standard error stream once per process; a window may show it
// instead. Reporting the same message again does nothing.
void reportSettingsProblem(const std::string& message);

}  // namespace platform
