// Windows has no named pipes or devices among ordinary file names, but a folder,
// a huge file or a name the user may not read still must not hurt the reader.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "SettingsFile.h"
#include "Utf8Path.h"

namespace platform {

SettingsText readSettingsFile(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file = pathFromUtf8(path);  // wide: any letters in the user's folder
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found) {
        return {};
    }
    if (error) {
        return refusedSettingsFile(path, error.message());
    }
    if (fs::is_directory(status)) {
        return refusedSettingsFile(path, "it is a folder, not a file");
    }
    if (!fs::is_regular_file(status)) {
        return refusedSettingsFile(path, "it is not a regular file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return refusedSettingsFile(path, "it cannot be opened");
    }
    // The file may grow while it is read: read one byte past the limit at most.
    SettingsText result{SettingsText::State::Read, {}, {}};
    char chunk[16 * 1024];
    while (result.text.size() <= kSettingsFileLimit) {
        const std::size_t wanted =
            std::min(sizeof chunk, kSettingsFileLimit + 1 - result.text.size());
        in.read(chunk, static_cast<std::streamsize>(wanted));
        result.text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (in.bad()) {
            return refusedSettingsFile(path, "it cannot be read");
        }
        if (in.eof()) {
            return result.text.size() > kSettingsFileLimit
                       ? refusedSettingsFile(path, settingsFileTooLarge())
                       : result;
        }
    }
    return refusedSettingsFile(path, settingsFileTooLarge());
}

}  // namespace platform
