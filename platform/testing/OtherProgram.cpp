/*
 * Forks a child that opens a line, can flock it and set TIOCEXCL on it, reports through a pipe
 * whether all of that worked, then pauses until it is killed. The parent reads that one byte to
 * set holding(), and kill() or the destructor ends and reaps the child.
 */
#include "OtherProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>

namespace platform::testing {

OtherProgram::OtherProgram(const std::string& path, bool lock, bool exclusive) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        // Only async-signal-safe calls: the parent may run threads. Nothing of
        // the parent's stays open here (its lines would count as held by us).
        int answerFd = ready[1];
        // Moving the answer end to descriptor 3 lets close_range close everything from 4 up, the
        // pipe's read end included, while descriptors 0 to 2 stay open.
        if (answerFd != 3) {
            ::dup2(answerFd, 3);
            answerFd = 3;
        }
        ::close_range(4, ~0U, 0);
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        bool held = fd >= 0;
        if (held && lock) {
            held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        }
        if (held && exclusive) {
            held = ::ioctl(fd, TIOCEXCL) == 0;
        }
        const char answer = held ? 'y' : 'n';
        (void)!::write(answerFd, &answer, 1);
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    char answer = 'n';
    // If the child dies before writing, the closed write end makes read return 0, and holding
    // stays false.
    m_holding = m_pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
}

OtherProgram::~OtherProgram() {
    kill();
}

void OtherProgram::kill() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        // Resetting the pid makes a later kill() or the destructor do nothing.
        m_pid = -1;
    }
}

std::string ownCommandName() {
    // Read through Linux's /proc; getline drops the trailing newline, and a file that cannot be
    // opened gives an empty name.
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace platform::testing
