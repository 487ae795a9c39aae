/*
 * POSIX forms of the folder, file and process calls, and where this software's settings folder
 * lies.
 */
#include "Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "IniFile.h"

namespace platform {

bool makePrivateFolder(const std::string& path) {
    // An existing entry counts as made, whatever its mode.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

int createNewFile(const std::string& path) {
    // The kernel gives it the usual mode through the umask.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int processNumber() {
    return static_cast<int>(::getpid());
}

std::string configDirectory() {
    // Only an absolute XDG_CONFIG_HOME counts; a relative or empty one falls back to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        return std::string(xdg) + "/kelo";
    }
    const char* home = std::getenv("HOME");
    // Without HOME the folder lies under the current one.
    return std::string(home && *home ? home : ".") + "/.config/kelo";
}

}  // namespace platform
