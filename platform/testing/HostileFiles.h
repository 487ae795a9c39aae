// Test helper: settings files that must not hurt the program reading them, and
// a measure of the memory that reading costs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::testing {

struct HostileFile {
    const char* name;
    const char* reason;     // part of the message the reader must give
    bool ordinaryUserOnly;  // root reads files whatever their mode
    std::function<void(const std::string& path)> make;
};

// A link to /dev/zero, a named pipe, a folder, a 100 MB file and a file with
// mode 000, each made at the path given.
const std::vector<HostileFile>& hostileFiles();

// Runs `work` in a child process and gives the most memory the child held, in
// kilobytes; -1 when the child did not end normally.
long childPeakKilobytes(const std::function<void()>& work);

}  // namespace platform::testing
