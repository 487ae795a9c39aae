// File names here are UTF-8 (see Utf8Path.h); every call below takes the wide
// form, so that a user folder such as C:\Users\José or C:\Users\Дмитрий works
// whatever the ANSI code page.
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
#include "Utf8Path.h"
#include "WideText.h"

namespace platform {

namespace fs = std::filesystem;

bool makePrivateFolder(const std::string& path) {
    // A drive ("C:/") or a folder made meanwhile counts as made.
    const fs::path folder = pathFromUtf8(path);
    std::error_code error;
    fs::create_directory(folder, error);
    return fs::is_directory(folder, error);
}

int createNewFile(const std::string& path) {
    return ::_wopen(wideFromUtf8(path).c_str(),
                    _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

int processNumber() {
    return ::_getpid();
}

std::string configDirectory() {
    // The user's roaming application data, as Windows programs keep settings;
    // written with forward slashes, which every Windows file call takes.
    const auto folder = [](const wchar_t* name) -> std::string {
        const wchar_t* value = ::_wgetenv(name);
        return value && *value ? utf8FromPath(fs::path(value)) : std::string();
    };
    if (const std::string appData = folder(L"APPDATA"); !appData.empty()) {
        return appData + "/kelo";
    }
    const std::string profile = folder(L"USERPROFILE");
    return (profile.empty() ? std::string(".") : profile) + "/AppData/Roaming/kelo";
}

}  // namespace platform
