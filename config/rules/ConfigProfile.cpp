/*
 * Reads and writes the remembered COM port number in an INI profile through platform::IniFile,
 * keeping the rest of the file.
 */
#include "ConfigProfile.h"

#include "IniFile.h"

namespace configui {

std::string profilePath() {
    return platform::configDirectory() + "/Kelo Configuration.ini";
}

int loadCommPort(const std::string& path, std::string* problem) {
    std::string why;
    const auto profile = platform::IniFile::read(path, why);
    // The reason is passed on even when empty, so a caller's earlier text is overwritten.
    if (problem) {
        *problem = why;
    }
    // A missing entry gives 0 too.
    return profile ? profile->intValue(kProfileSection, kCommPortEntry, 0) : 0;
}

bool saveCommPort(int commPort, const std::string& path, std::string* problem) {
    std::string why;
    std::optional<platform::IniFile> profile = platform::IniFile::read(path, why);
    if (profile) {
        profile->setValue(kProfileSection, kCommPortEntry, std::to_string(commPort));
        if (profile->save(path, &why)) {
            return true;
        }
    }
    if (problem) {
        *problem = why;
    }
    return false;
}

}  // namespace configui
