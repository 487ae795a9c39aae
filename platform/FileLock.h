// An exclusive lock on a file, held while the object lives and released by the
// system when the process ends, however it ends.
//
// Writers of ports.ini take one on a lock file beside it, so that one
// read-change-write runs at a time; a simulator holds one on its lease file for
// its whole life, so that a lease nobody holds any more shows its simulator died.
#pragma once

#include <string>

namespace platform {

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits for the lock on `path`, creating the file and its folder when
    // missing. Without a lock file (a folder that cannot be written) it holds
    // nothing, and held() says so.
    static FileLock wait(const std::string& path);

    // The lock on an existing file when nobody holds it now; else holds nothing.
    static FileLock tryTake(const std::string& path);

    bool held() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }

    // Lets go of the lock and removes the file, while no other process can take
    // it between the two.
    void removeFile();

private:
    void release();

    int m_fd = -1;
    std::string m_path;
};

}  // namespace platform
