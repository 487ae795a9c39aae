#include "SettingsFile.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace platform {

SettingsText refusedSettingsFile(const std::string& path, const std::string& why) {
    return {SettingsText::State::Refused, {}, "cannot read " + path + ": " + why};
}

std::string settingsFileTooLarge() {
    return "it is larger than " + std::to_string(kSettingsFileLimit / (1024 * 1024)) +
           " MB, far more than a settings file holds";
}

void reportSettingsProblem(const std::string& message) {
    // The port registry is read again on every connection attempt: one word is enough.
    static std::mutex guard;
    static std::set<std::string> told;
    const std::lock_guard<std::mutex> lock(guard);
    if (told.insert(message).second) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

}  // namespace platform
