/*
 * POSIX form of FileLock, built on flock: the lock belongs to the open descriptor, so closing it,
 * whether in release(), by move-assignment, in removeFile() or at the process's end, lets it go.
 * wait() creates the file and blocks until it gets the lock; tryTake() only opens an existing file
 * and gives up at once when another process holds it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "FileLock.h"

namespace platform {

FileLock::~FileLock() {
    release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

FileLock FileLock::wait(const std::string& path) {
    std::error_code ignored;
    // Errors are ignored here: a folder that cannot be made shows up as a failed open below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    FileLock lock;
    lock.m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (lock.m_fd >= 0) {
        lock.m_path = path;
        // Retried only when a signal interrupts the wait.
        while (::flock(lock.m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    return lock;
}

FileLock FileLock::tryTake(const std::string& path) {
    FileLock lock;
    // Without O_CREAT a file that is gone yields no lock, and O_NOFOLLOW refuses a link in its
    // place.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return lock;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return lock;
    }
    lock.m_fd = fd;
    lock.m_path = path;
    return lock;
}

void FileLock::removeFile() {
    if (m_fd >= 0) {
        ::unlink(m_path.c_str());
    }
    release();
}

void FileLock::release() {
    if (m_fd >= 0) {
        ::close(m_fd);  // releases the lock
        m_fd = -1;
    }
}

}  // namespace platform
