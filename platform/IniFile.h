// A small INI profile file that a person can read and edit.
//
// Lines it does not understand are kept as they are and written back unchanged.
// Section and key names compare without regard to case, as profile files do.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

class IniFile {
public:
    // Reads `path`; a missing or unreadable file gives an empty profile.
    static IniFile load(const std::string& path);
    static IniFile parse(const std::string& text);

    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    int intValue(const std::string& section, const std::string& key, int fallback) const;
    void setValue(const std::string& section, const std::string& key, const std::string& value);
    void remove(const std::string& section, const std::string& key);

    // Every well-formed key of a section, in file order.
    std::vector<std::pair<std::string, std::string>> entries(const std::string& section) const;

    std::string text() const;

    // Writes the file through a temporary file and a rename, creating missing
    // folders. Returns false (and leaves any old file whole) when it cannot.
    bool save(const std::string& path) const;

private:
    std::vector<std::string> m_lines;
};

// The folder of this software's settings: $XDG_CONFIG_HOME/kelo, else ~/.config/kelo;
// on Windows %APPDATA%/kelo (defined per system in Files_posix.cpp, Files_win.cpp).
std::string configDirectory();

}  // namespace platform
