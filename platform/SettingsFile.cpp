#include "SettingsFile.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace platform {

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
