/*
 * Replaces a file's whole content with the given bytes, following a symbolic link so that the link
 * stays and its target is replaced. Returns false with a reason in error, which is left empty on
 * success.
 */
#include "WholeFile.h"

#include <filesystem>
#include <system_error>

#include "ReplaceFile.h"
#include "Utf8Path.h"

namespace kelofw {

namespace fs = std::filesystem;

bool writeWholeFile(const std::string& name, const std::string& bytes, std::string& error) {
    std::error_code status;
    // A symbolic link stays: the file it names is replaced.
    const fs::path named = platform::pathFromUtf8(name);
    const fs::path target =
        fs::is_symlink(named, status) ? fs::weakly_canonical(named, status) : named;
    // Filesystem query errors go into status and count as false, so a path that does not exist yet
    // passes on to be created.
    if (fs::exists(target, status) && !fs::is_regular_file(target, status)) {
        error = "it is no regular file";
        return false;
    }
    error = platform::replaceFileWith(platform::utf8FromPath(target), bytes);
    return error.empty();
}

}  // namespace kelofw
