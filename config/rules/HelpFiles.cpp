/*
 * Finds the user manual and builds the COM port tooltip text. manualFolders gives the search
 * order, manualPath joins the manual's file name onto each folder, and findManual returns the
 * first joined path that is a regular file. folderOf and currentDirectory supply folder strings.
 * portListHint builds the tooltip from a port list, an optional failure line and an optional
 * per-port reason callback.
 */
#include "HelpFiles.h"

#include <filesystem>

#include "FileTests.h"
#include "WorkingFolder.h"

namespace configui {

std::string manualPath(const std::string& folder) {
    // A trailing slash is not doubled, so "/" gives "/kelo manual.pdf"; an empty folder also gives
    // "/kelo manual.pdf".
    if (!folder.empty() && folder.back() == '/') {
        return folder + kManualFileName;
    }
    return folder + "/" + kManualFileName;
}

std::string installedDocFolder(const std::string& programFolder) {
    // lexically_normal folds any "." or ".." steps without touching the disk, and generic_string
    // keeps forward slashes; the tests show "/usr/bin" giving "/usr/share/doc/kelo".
    return (std::filesystem::path(programFolder) / KELO_DOC_FOLDER_FROM_PROGRAM)
        .lexically_normal()
        .generic_string();
}

std::vector<std::string> manualFolders(const std::string& workingFolder,
                                       const std::string& programFolder) {
    std::vector<std::string> folders;
    // Empty folders are skipped because manualPath would turn them into a root-level "/kelo
    // manual.pdf".
    if (!workingFolder.empty()) {
        folders.push_back(workingFolder);
    }
    if (!programFolder.empty()) {
        folders.push_back(programFolder);
        // The program folder goes before its derived doc folder, and findManual returns the first
        // hit, so a copy beside the program shadows the installed one.
        folders.push_back(installedDocFolder(programFolder));
    }
    return folders;
}

std::optional<std::string> findManual(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        const std::string manual = manualPath(folder);
        // A folder that carries the manual's name is not a regular file and does not count.
        if (platform::isRegularFile(manual)) {
            return manual;
        }
    }
    return std::nullopt;
}

std::string currentDirectory() {
    return platform::currentFolder();
}

std::string folderOf(const std::string& filePath) {
    const auto slash = filePath.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // A file directly under the root keeps "/" rather than an empty prefix; only '/' counts as a
    // separator.
    return slash == 0 ? "/" : filePath.substr(0, slash);
}

std::string portListHint(const std::vector<platform::PortInfo>& ports,
                         const std::string& lastFailure,
                         const std::function<std::string(const platform::PortInfo&)>& troubleOf) {
    // Any failure line comes first, on a line of its own.
    std::string hint = lastFailure.empty() ? std::string() : lastFailure + "\n";
    hint += "COM port number (1 to 9).";
    // With no ports the text ends here, without the "Ports present now:" header.
    if (ports.empty()) {
        return hint + "\nNo serial ports found on this computer.";
    }
    hint += "\nPorts present now:";
    for (const platform::PortInfo& port : ports) {
        // An empty description falls back to the path, so port 4 with path "/dev/pts/7" gives
        // "COM4  /dev/pts/7".
        hint += "\n" + platform::comName(port.number) + "  " +
                (port.description.empty() ? port.path : port.description);
        // troubleOf may be empty; it is then not called, and an empty reason adds nothing to the
        // line.
        if (const std::string trouble = troubleOf ? troubleOf(port) : ""; !trouble.empty()) {
            hint += " - " + trouble;
        }
    }
    return hint;
}

}  // namespace configui
