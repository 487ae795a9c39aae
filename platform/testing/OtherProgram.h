// Test helper: another program holding a serial line open, in a process of its
// own, until it is killed.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform::testing {

class OtherProgram {
public:
    // Opens `path` in a child process; `lock`: flock as this software does,
    // `exclusive`: TIOCEXCL. holding() tells whether all of that worked.
    OtherProgram(const std::string& path, bool lock, bool exclusive);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Ends it as a crash would (SIGKILL): nothing it set up gets undone.
    void kill();
    bool holding() const { return m_holding; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_holding = false;
};

// The command name of this process as /proc shows it (what a child forked
// from it is called too).
std::string ownCommandName();

}  // namespace platform::testing
