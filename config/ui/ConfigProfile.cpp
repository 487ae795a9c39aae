/*
 * Reads and writes the remembered COM port through IniFile: loading parses the whole file, and
 * saving reloads it, changes only the one entry and writes it back.
 */
#include "ConfigProfile.h"

#include "IniFile.h"

namespace configui {

std::string profilePath() {
    return platform::configDirectory() + "/Kelo Configuration.ini";
}

int loadCommPort(const std::string& path) {
    return platform::IniFile::load(path).intValue(kProfileSection, kCommPortEntry, 0);
}

bool saveCommPort(int commPort, const std::string& path) {
    platform::IniFile profile = platform::IniFile::load(path);
    profile.setValue(kProfileSection, kCommPortEntry, std::to_string(commPort));
    return profile.save(path);
}

}  // namespace configui
