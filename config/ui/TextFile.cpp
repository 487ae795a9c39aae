/*
 * Saves text with CR LF line ends by writing it to a hidden temporary file beside the target and
 * renaming it over the target, so the old file is either kept whole or replaced whole. An existing
 * file keeps its permission bits; a new one gets the umask's. Failures come back as strerror text,
 * which SaveFailedMessage puts into the user's message.
 */
#include "TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace configui {

namespace {

FileWriteResult failure(int error) {
    return FileWriteResult{false, std::strerror(error)};
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file gets the permissions the user's umask allows, as a plain create would.
mode_t newFileMode() {
    // The umask can only be read by setting it, so it is set to 0 and restored at once. A mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked for, so the loop resumes after the bytes already
        // written. An interrupted call is retried.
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

}  // namespace

std::string WithCrLf(const std::string& text) {
    std::string out;
    // One CR goes in before each "\n", so "a\nb" becomes "a\r\nb". The reserve is only a first
    // guess and the string grows past it.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

FileWriteResult WriteTextFile(const std::string& path, const std::string& text) {
    if (path.empty()) {
        return failure(ENOENT);
    }
    // Replace what a link points at, not the link itself.
    std::string target = path;
    mode_t mode = newFileMode();
    struct stat existing {};
    // When the path does not exist, stat fails and the defaults stay: the path itself as target
    // and the umask mode.
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return failure(EISDIR);
        }
        // rename depends on the folder's permission and not the file's, so a read-only file is
        // refused here before anything is written.
        if (::access(path.c_str(), W_OK) != 0) {
            return failure(errno);
        }
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
        // All permission bits are kept, including setuid, setgid and sticky.
        mode = existing.st_mode & 07777;
    }

    // The temporary file sits in the target's own folder so the rename stays on one file system.
    // mkstemp replaces the X's with a unique suffix.
    std::string temporary = folderOf(target) + "/." + nameOf(target) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return failure(errno);
    }
    const bool written = writeAll(fd, WithCrLf(text)) && ::fchmod(fd, mode) == 0;
    // errno is saved before close can overwrite it.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return failure(!written ? writeError : closeError);
    }
    // rename replaces the target in one step. If it fails, the temporary file is removed and the
    // target is left untouched.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return failure(renameError);
    }
    return FileWriteResult{true, {}};
}

std::string SaveFailedMessage(const std::string& path, const std::string& error) {
    return "The file could not be saved:\n" + path + "\n" + error;
}

}  // namespace configui
