/*
 * Reads a settings file without blocking or unbounded memory use. It opens the path non-blocking,
 * checks the kind and size on the opened descriptor, then reads in 16 KiB chunks up to one byte
 * past kSettingsFileLimit.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "SettingsFile.h"

namespace platform {

namespace {

// Why a file of this kind is no settings file; empty for a regular file.
std::string kindProblem(mode_t mode) {
    if (S_ISREG(mode)) {
        return {};
    }
    if (S_ISDIR(mode)) {
        return "it is a folder, not a file";
    }
    if (S_ISFIFO(mode)) {
        return "it is a named pipe, not a regular file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a regular file";
    }
    return "it is not a regular file";
}

}  // namespace

SettingsText readSettingsFile(const std::string& path) {
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; O_NOCTTY keeps a terminal
    // from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            // A default SettingsText means Missing, so the caller uses defaults.
            return {};
        }
        return refusedSettingsFile(path, std::strerror(errno));
    }
    // Closes the descriptor on every return path below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return refusedSettingsFile(path, std::strerror(errno));
    }
    if (std::string why = kindProblem(info.st_mode); !why.empty()) {
        return refusedSettingsFile(path, why);
    }
    if (static_cast<unsigned long long>(info.st_size) > kSettingsFileLimit) {
        return refusedSettingsFile(path, settingsFileTooLarge());
    }
    // The file may grow while it is read: read one byte past the limit at most.
    SettingsText result{SettingsText::State::Read, {}, {}};
    char chunk[16 * 1024];
    while (result.text.size() <= kSettingsFileLimit) {
        // Caps each read so the total stops at limit plus one. For example, at exactly 1 MiB read,
        // wanted is 1; if that byte comes, the loop ends and the file is refused.
        const std::size_t wanted =
            std::min(sizeof chunk, kSettingsFileLimit + 1 - result.text.size());
        const ssize_t n = ::read(fd, chunk, wanted);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return refusedSettingsFile(path, std::strerror(errno));
        }
        if (n == 0) {
            // End of file within the limit: the whole text was read.
            return result;
        }
        result.text.append(chunk, static_cast<std::size_t>(n));
    }
    return refusedSettingsFile(path, settingsFileTooLarge());
}
}  // namespace platform
