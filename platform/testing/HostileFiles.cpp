/*
 * Builds the list of settings files a reader must refuse, and measures a reader's peak memory in a
 * forked child, so a reading that balloons never swells the test process itself.
 */
#include "testing/HostileFiles.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform::testing {

// The list is built once, on the first call, and then shared; each entry's make function creates
// its object at the path it is given.
const std::vector<HostileFile>& hostileFiles() {
    static const std::vector<HostileFile> files = {
        {"link to /dev/zero", "it is a device", false,
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"named pipe", "it is a named pipe", false,
         [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }},
        {"folder", "it is a folder", false,
         [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"100 MB file", "larger than 1 MB", false,
         [](const std::string& path) {
             std::ofstream(path) << "[Ports]\n";
             std::filesystem::resize_file(path, 100u * 1024 * 1024);  // sparse: no disk used
         }},
        {"unreadable file", "Permission denied", true,
         [](const std::string& path) {
             std::ofstream(path) << "[Kelo Config]\nComm Port=4\n[Ports]\nCOM4=/dev/ttyUSB0\n";
             std::filesystem::permissions(path, std::filesystem::perms::none);
         }},
    };
    return files;
}

long childPeakKilobytes(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The child runs work and leaves with _exit, which skips the exit handlers and the stdio
        // buffers it inherited from the parent.
        work();
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    // A failed fork, a failed wait or a child ended by a signal gives -1; otherwise ru_maxrss is
    // the child's peak resident size.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
        return -1;
    }
    return usage.ru_maxrss;
}

}  // namespace platform::testing
