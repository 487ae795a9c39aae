#include "WholeFile.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Files.h"

namespace kelofw {

namespace fs = std::filesystem;

bool writeWholeFile(const std::string& name, const std::string& bytes, std::string& error) {
    std::error_code status;
    // A symbolic link stays: the file it names is replaced.
    const std::string path =
        fs::is_symlink(name, status) ? fs::weakly_canonical(name, status).string() : name;
    if (fs::exists(path, status) && !fs::is_regular_file(path, status)) {
        error = "it is no regular file";
        return false;
    }
    // A name of its own for each writer, threads of one process included.
    static std::atomic<unsigned> serial{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + ".tmp" + std::to_string(platform::processNumber()) + "-" +
                    std::to_string(serial++);
        fd = platform::createNewFile(temporary);
        if (fd < 0 && errno != EEXIST) {
            error = std::strerror(errno);
            return false;
        }
    }
    if (fd < 0) {
        error = std::strerror(EEXIST);
        return false;
    }
    std::size_t done = 0;
    int writeError = 0;
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            writeError = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && writeError == 0) {
        writeError = errno;
    }
    if (writeError != 0) {
        std::remove(temporary.c_str());
        error = std::strerror(writeError);
        return false;
    }
    // std::rename does not replace an existing file on Windows; this does, on both.
    fs::rename(temporary, path, status);
    if (status) {
        std::remove(temporary.c_str());
        error = status.message();
        return false;
    }
    return true;
}

}  // namespace kelofw
