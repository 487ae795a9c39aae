/*
 * Helpers for the help and serial-port prompts: they build the manual's path in a folder, find the
 * working folder and the folder part of a file path, and compose the port prompt that lists the
 * ports found. Each function stands alone and keeps no state.
 */
#include "HelpFiles.h"

#include <unistd.h>

#include <cerrno>

namespace configui {

std::string manualPath(const std::string& folder) {
    // A folder that already ends in a slash gets no second one, so "/" gives "/" plus the manual's
    // name rather than a double slash.
    if (!folder.empty() && folder.back() == '/') {
        return folder + kManualFileName;
    }
    return folder + "/" + kManualFileName;
}

std::string currentDirectory() {
    // getcwd with a buffer that grows, so a deep folder is never cut short.
    std::string buffer(256, '\0');
    // getcwd fails with ERANGE when the buffer is too short, so the buffer doubles and tries
    // again; a 300-character folder fails at 256 and fits at 512.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            // Any other failure, such as a removed folder, gives an empty string.
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    // The buffer is cut at the terminating NUL, dropping the unused space.
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string folderOf(const std::string& filePath) {
    const auto slash = filePath.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // A file right under the root keeps "/" as its folder rather than an empty string.
    return slash == 0 ? "/" : filePath.substr(0, slash);
}

std::string portListHint(const std::vector<platform::PortInfo>& ports,
                         const std::string& lastFailure,
                         const std::function<std::string(const platform::PortInfo&)>& troubleOf) {
    // The last failure, when there is one, comes first on its own line.
    std::string hint = lastFailure.empty() ? std::string() : lastFailure + "\n";
    hint += "COM port number (1 to 9).";
    if (ports.empty()) {
        return hint + "\nNo serial ports found on this computer.";
    }
    hint += "\nPorts present now:";
    for (const platform::PortInfo& port : ports) {
        hint += "\n" + platform::comName(port.number) + "  " +
                (port.description.empty() ? port.path : port.description);
        // A port gets a trouble note only when troubleOf is given and returns text for it.
        if (const std::string trouble = troubleOf ? troubleOf(port) : ""; !trouble.empty()) {
            hint += " - " + trouble;
        }
    }
    return hint;
}

}  // namespace configui
