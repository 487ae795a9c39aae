/*
 * Runs programs for tests through posix_spawn and talks to a running bench over its serial line.
 * runProgram starts a program with stdin on /dev/null and stdout and stderr in files in folder,
 * waits for it, then reads those files back. ChipBenchProcess starts the bench with stdout on a
 * pipe and stderr in a file. It reads the pipe until "Ctrl+C" appears or ten seconds pass, and
 * takes the line path from the first output line. stop sends SIGTERM, reaps the child and drains
 * the pipe. RawLine opens that path raw at 19200 baud and keeps unread bytes in m_pending across
 * reads.
 */
#include "ChipBenchProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace chipbench::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartTimeout = std::chrono::seconds(10);

// Clamps to 0 once the deadline has passed, so poll returns at once instead of waiting without
// limit as it would for a negative timeout.
int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The pointers borrow from program and args, which must outlive the vector's use. The trailing
// null ends the list for posix_spawn.
std::vector<char*> argumentVector(const std::string& program,
                                  const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// Blocks until pid ends. Death by a signal, or a failed waitpid, gives -1, matching ProgramRun's
// meaning.
int exitStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A file that cannot be opened yields an empty string, not an error.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder) {
    const std::string out = folder + "/program.out", err = folder + "/program.err";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child applies these in order: stdin from /dev/null, then stdout and stderr truncated
    // with mode 0600.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv = argumentVector(program, args);
    pid_t pid = -1;
    ProgramRun run;
    // If spawning fails, status stays -1 and the files are still read afterwards.
    if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) == 0) {
        run.status = exitStatus(pid);
    }
    posix_spawn_file_actions_destroy(&files);
    run.out = readWholeFile(out);
    run.err = readWholeFile(err);
    return run;
}

ChipBenchProcess::ChipBenchProcess(const std::string& benchPath,
                                   const std::vector<std::string>& args, const std::string& folder)
    : m_errPath(folder + "/chipbench.err") {
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child, except where dup2 places the write end on
    // stdout. If this fails, m_stdout stays -1 and started() is false.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv = argumentVector(benchPath, args);
    if (posix_spawn(&m_pid, benchPath.c_str(), &files, nullptr, argv.data(), environ) != 0) {
        m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&files);
    ::close(pipeFds[1]);
    // With the parent's write end closed, reads on this end see end of file once the child's
    // stdout is closed.
    m_stdout = pipeFds[0];
    if (m_pid < 0) {
        return;
    }
    // The first line names the line: "COMn /dev/pts/k"; the second says it runs.
    const auto deadline = Clock::now() + kStartTimeout;
    // A timeout, a read error or end of file before the marker leaves m_linePath empty, so
    // started() reports false.
    while (m_output.find("Ctrl+C") == std::string::npos) {
        pollfd fd{m_stdout, POLLIN, 0};
        if (::poll(&fd, 1, remainingMs(deadline)) <= 0) {
            return;
        }
        char buffer[512];
        const ssize_t got = ::read(m_stdout, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        m_output.append(buffer, static_cast<std::size_t>(got));
    }
    const auto blank = m_output.find(' ');
    const auto end = m_output.find('\n');
    // Example: "COM3 /dev/pts/5" as the first line puts the space at 4, giving "/dev/pts/5".
    // Output that does not start with "COM" leaves the path empty.
    if (m_output.rfind("COM", 0) == 0 && blank < end) {
        m_linePath = m_output.substr(blank + 1, end - blank - 1);
    }
}

ChipBenchProcess::~ChipBenchProcess() {
    stop();
}

// A second call, such as the destructor's after an explicit stop, finds m_pid and m_stdout reset
// and only rereads the error file.
ProgramRun ChipBenchProcess::stop() {
    ProgramRun run;
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        // Waits until the bench has exited; an exit caused by the signal itself yields -1.
        run.status = exitStatus(m_pid);
        m_pid = -1;
    }
    if (m_stdout >= 0) {
        char buffer[512];
        ssize_t got = 0;
        // Collects what the bench wrote after the constructor stopped reading, up to end of file.
        while ((got = ::read(m_stdout, buffer, sizeof buffer)) > 0) {
            m_output.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(m_stdout);
        m_stdout = -1;
    }
    run.out = m_output;
    run.err = readWholeFile(m_errPath);
    return run;
}

// Splits each line at its first '=', so values may contain '='. Lines without one are skipped, and
// a repeated name keeps its last value.
std::map<std::string, std::string> readSummary(const std::string& path) {
    std::map<std::string, std::string> values;
    std::istringstream lines(readWholeFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return values;
}

RawLine::RawLine(const std::string& path) {
    // O_NOCTTY keeps the line from becoming the test's controlling terminal.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        return;
    }
    // Switches to raw mode at 19200 baud, then flushes both queues so nothing from before the open
    // is read.
    termios settings{};
    ::tcgetattr(m_fd, &settings);
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, B19200);
    ::tcsetattr(m_fd, TCSANOW, &settings);
    ::tcflush(m_fd, TCIOFLUSH);
}

RawLine::~RawLine() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// Retries partial writes and gives up silently on an error, so a failure only shows as missing
// replies.
void RawLine::write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) {
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

// Bytes beyond count stay in m_pending for the next call, and a timeout returns fewer than count.
// Example: count 3 with 5 bytes arrived returns 3 and keeps 2.
std::string RawLine::read(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (m_pending.size() < count) {
        pollfd fd{m_fd, POLLIN, 0};
        if (::poll(&fd, 1, remainingMs(deadline)) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        m_pending.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string taken = m_pending.substr(0, count);
    m_pending.erase(0, taken.size());
    return taken;
}

std::string RawLine::readLineStartingWith(const std::string& prefix,
                                          std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Searches buffered bytes first. On a match, everything up to the CR LF is consumed,
        // including any text before the prefix.
        std::size_t start = m_pending.find(prefix);
        const std::size_t end = start == std::string::npos ? start : m_pending.find("\r\n", start);
        if (end != std::string::npos) {
            const std::string line = m_pending.substr(start, end - start);
            m_pending.erase(0, end + 2);
            return line;
        }
        pollfd fd{m_fd, POLLIN, 0};
        if (::poll(&fd, 1, remainingMs(deadline)) <= 0) {
            // On timeout, the bytes read so far remain buffered for later calls.
            return {};
        }
        char buffer[256];
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0) {
            return {};
        }
        m_pending.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace chipbench::testing
