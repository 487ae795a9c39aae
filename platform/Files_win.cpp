#include "Files.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "IniFile.h"

namespace platform {

namespace fs = std::filesystem;

bool makePrivateFolder(const std::string& path) {
    // A drive ("C:/") or a folder made meanwhile counts as made.
    std::error_code error;
    fs::create_directory(path, error);
    return fs::is_directory(path, error);
}

int createNewFile(const std::string& path) {
    return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
}

int processNumber() {
    return ::_getpid();
}

std::string configDirectory() {
    // The user's roaming application data, as Windows programs keep settings;
    // written with forward slashes, which every Windows file call takes.
    const char* appData = std::getenv("APPDATA");
    if (appData && *appData) {
        return fs::path(appData).generic_string() + "/kelo";
    }
    const char* profile = std::getenv("USERPROFILE");
    return fs::path(profile && *profile ? profile : ".").generic_string() + "/AppData/Roaming/kelo";
}

}  // namespace platform
