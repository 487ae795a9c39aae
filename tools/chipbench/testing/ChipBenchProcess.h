// Test helper: kelo-chipbench in a process of its own, and the programs and
// raw line clients that talk to it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace chipbench::testing {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// Runs a program to its end with stdin empty; its output lands in files in `folder`.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder);

class ChipBenchProcess {
public:
    // Starts `benchPath` with `args` (give --summary and --flash-out here) and
    // waits until it has registered its line.
    ChipBenchProcess(const std::string& benchPath, const std::vector<std::string>& args,
                     const std::string& folder);
    ~ChipBenchProcess();  // stops it if still running
    ChipBenchProcess(const ChipBenchProcess&) = delete;
    ChipBenchProcess& operator=(const ChipBenchProcess&) = delete;

    bool started() const { return !m_linePath.empty(); }
    const std::string& linePath() const { return m_linePath; }
    // What it said so far, for a failure message.
    const std::string& output() const { return m_output; }

    // Stops it with SIGTERM and collects its exit status and output.
    ProgramRun stop();

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_errPath;
    std::string m_output;
    std::string m_linePath;
};

// NAME=VALUE lines of a summary file.
std::map<std::string, std::string> readSummary(const std::string& path);
std::string readWholeFile(const std::string& path);

// The serial line of a bench opened raw, as a small client opens it.
class RawLine {
public:
    explicit RawLine(const std::string& path);
    ~RawLine();
    RawLine(const RawLine&) = delete;
    RawLine& operator=(const RawLine&) = delete;

    bool ok() const { return m_fd >= 0; }
    void write(const std::string& bytes);
    // Reads until `count` bytes came or `timeout` passed; returns what came.
    std::string read(std::size_t count, std::chrono::milliseconds timeout);
    // Reads until a line ending in CR LF that starts with `prefix` came; empty on timeout.
    std::string readLineStartingWith(const std::string& prefix, std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
    std::string m_pending;
};

}  // namespace chipbench::testing
