#include <unistd.h>

#include <cerrno>

#include "WorkingFolder.h"

namespace platform {

std::string currentFolder() {
    // getcwd with a buffer that grows, so a deep folder is never cut short.
    std::string buffer(256, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

bool enterFolder(const std::string& path) {
    return ::chdir(path.c_str()) == 0;
}

}  // namespace platform
