/*
 * Windows form of the file questions: each UTF-8 name becomes a wide path first.
 */
#include <filesystem>
#include <system_error>

#include "FileTests.h"
#include "Utf8Path.h"
#include "WideText.h"

namespace platform {

bool isRegularFile(const std::string& path) {
    // An error such as a missing file reads as false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(pathFromUtf8(path), error);
}

std::FILE* openForReading(const std::string& path) {
    return ::_wfopen(wideFromUtf8(path).c_str(), L"rb");
}

}  // namespace platform
