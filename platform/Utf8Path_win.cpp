/*
 * Turns UTF-8 names into wide paths and back through UTF-16, giving forward slashes on the way
 * out.
 */
#include "Utf8Path.h"

#include "WideText.h"

namespace platform {

std::filesystem::path pathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(wideFromUtf8(utf8));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    return utf8FromWide(path.generic_wstring());
}

}  // namespace platform
