/*
 * Writes the bytes to a newly created file beside `path`, then renames it over `path`; after any
 * failure the temporary file is removed and the error text returned.
 */
#include "ReplaceFile.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Files.h"
#include "Utf8Path.h"

namespace platform {

namespace fs = std::filesystem;

std::string replaceFileWith(const std::string& path, const std::string& bytes) {
    // A temporary name of its own for each writer, threads of one process
    // included.
    static std::atomic<unsigned> serial{0};
    std::string temporary;
    int fd = -1;
    // Up to 100 names are tried, and only EEXIST moves on to the next: for "a.cfg" in process 42
    // with the counter at 0 the name is "a.cfg.tmp42-0", then "a.cfg.tmp42-1".
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary =
            path + ".tmp" + std::to_string(processNumber()) + "-" + std::to_string(serial++);
        fd = createNewFile(temporary);
        if (fd < 0 && errno != EEXIST) {
            return std::strerror(errno);
        }
    }
    if (fd < 0) {
        return std::strerror(EEXIST);
    }
    std::size_t done = 0;
    int writeError = 0;
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write that moves nothing without an error counts as no room, so the loop cannot spin.
        if (n <= 0) {
            writeError = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // A close error is kept only when every write worked, so the first failure is the one
    // reported.
    if (::close(fd) != 0 && writeError == 0) {
        writeError = errno;
    }
    std::error_code ignored;
    if (writeError != 0) {
        fs::remove(pathFromUtf8(temporary), ignored);
        return std::strerror(writeError);
    }
    // std::rename does not replace an existing file on Windows; this does, on both.
    std::error_code renameError;
    fs::rename(pathFromUtf8(temporary), pathFromUtf8(path), renameError);
    if (renameError) {
        fs::remove(pathFromUtf8(temporary), ignored);
        return renameError.message();
    }
    return {};
}

}  // namespace platform
