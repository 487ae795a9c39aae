#include "TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "HelpFiles.h"

namespace configui {

namespace {

FileWriteResult failure(int error) {
    return FileWriteResult{false, std::strerror(error)};
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file gets the permissions the user's umask allows, as a plain create would.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Empties the file and writes it as it stands, for what cannot be replaced by
// a renamed copy: a pipe or a device, or a file in a folder that takes no new
// files. Opened without waiting, so a pipe nobody reads fails at once instead
// of hanging the window.
FileWriteResult writeInPlace(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return failure(errno);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    const bool written =
        flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && writeAll(fd, bytes);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        return failure(!written ? writeError : errno);
    }
    return FileWriteResult{true, {}};
}

}  // namespace

FileWriteResult writeTextFile(const std::string& path, const std::string& text) {
    if (path.empty()) {
        return failure(ENOENT);
    }
    // Replace what a link points at, not the link itself.
    std::string target = path;
    mode_t mode = newFileMode();
    struct stat existing {};
    const bool existingFile = ::stat(path.c_str(), &existing) == 0;
    if (existingFile) {
        if (S_ISDIR(existing.st_mode)) {
            return failure(EISDIR);
        }
        if (::access(path.c_str(), W_OK) != 0) {
            return failure(errno);
        }
        if (!S_ISREG(existing.st_mode)) {
            return writeInPlace(path, withCrLf(text));
        }
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
        mode = existing.st_mode & 07777;
    }

    std::string temporary = folderOf(target) + "/." + nameOf(target) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        // A folder that takes no new files may still hold a file the user may
        // write: empty it and write it as it stands, as a plain save would.
        if ((errno == EACCES || errno == EPERM) && existingFile) {
            return writeInPlace(target, withCrLf(text));
        }
        return failure(errno);
    }
    const bool written = writeAll(fd, withCrLf(text)) && ::fchmod(fd, mode) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return failure(!written ? writeError : closeError);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return failure(renameError);
    }
    return FileWriteResult{true, {}};
}

}  // namespace configui
