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
    // Reads `path`. A missing file gives an empty profile; one that cannot be
    // read (no permission, not a regular file, too large) gives nothing, with
    // `problem` naming the file and why. Such a file must not be saved over: it
    // may hold what its owner wants to keep.
    static std::optional<IniFile> read(const std::string& path, std::string& problem);
    // Like read(), but a file that cannot be read gives an empty profile too.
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
    // folders. A symbolic link stays a link: the file it leads to is replaced.
    // Returns false (and leaves any old file whole) when it cannot, or when
    // what is there is no regular file; `problem` then names the file and why.
    bool save(const std::string& path, std::string* problem = nullptr) const;

private:
    std::vector<std::string> m_lines;
};

// The folder of this software's settings: $XDG_CONFIG_HOME/kelo, else ~/.config/kelo;
// on Windows %APPDATA%/kelo (defined per system in Files_posix.cpp, Files_win.cpp).
std::string configDirectory();

}  // namespace platform
