/*
 * POSIX form of the file questions: stat and fopen take UTF-8 names as bytes.
 */
#include <sys/stat.h>

#include "FileTests.h"

namespace platform {

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::FILE* openForReading(const std::string& path) {
    return std::fopen(path.c_str(), "rb");
}

}  // namespace platform
