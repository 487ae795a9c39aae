// Writing a report on Windows: a temporary file beside the old one, then a
// rename that replaces it (std::filesystem::rename replaces an existing file
// there; std::rename does not, which would fail every save after the first).
#include <io.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Files.h"
#include "TextFile.h"
#include "Utf8Path.h"

namespace configui {

namespace {

namespace fs = std::filesystem;

FileWriteResult failure(int error) {
    return FileWriteResult{false, std::strerror(error)};
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int n =
            ::_write(fd, bytes.data() + done,
                     static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1u << 20)));
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Empties the file and writes it as it stands, for a device or for a file in a
// folder that takes no new files.
FileWriteResult writeInPlace(const std::string& path, const std::string& bytes) {
    std::ofstream out(platform::pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out) {
        return failure(errno != 0 ? errno : EACCES);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out ? FileWriteResult{true, {}} : failure(errno != 0 ? errno : EIO);
}

}  // namespace

FileWriteResult writeTextFile(const std::string& path, const std::string& text) {
    if (path.empty()) {
        return failure(ENOENT);
    }
    const fs::path target = platform::pathFromUtf8(path);  // wide: any letters
    std::error_code error;
    const fs::file_status existing = fs::status(target, error);
    const bool existingFile = fs::exists(existing);
    if (existingFile) {
        if (fs::is_directory(existing)) {
            return failure(EISDIR);
        }
        if ((existing.permissions() & fs::perms::owner_write) == fs::perms::none) {
            return failure(EACCES);  // a read-only file is not replaced
        }
        if (!fs::is_regular_file(existing)) {
            return writeInPlace(path, withCrLf(text));
        }
    }

    static std::atomic<unsigned> serial{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = platform::utf8FromPath(folder / (L"." + target.filename().wstring() + L"." +
                                                     std::to_wstring(platform::processNumber()) +
                                                     L"-" + std::to_wstring(serial++)));
        fd = platform::createNewFile(temporary);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        if ((errno == EACCES || errno == EPERM) && existingFile) {
            return writeInPlace(path, withCrLf(text));
        }
        return failure(errno);
    }
    const bool written = writeAll(fd, withCrLf(text));
    const int writeError = errno;
    const bool closed = ::_close(fd) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        fs::remove(platform::pathFromUtf8(temporary), error);
        return failure(!written ? writeError : closeError);
    }
    fs::rename(platform::pathFromUtf8(temporary), target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(platform::pathFromUtf8(temporary), ignored);
        return FileWriteResult{false, error.message()};
    }
    return FileWriteResult{true, {}};
}

}  // namespace configui
