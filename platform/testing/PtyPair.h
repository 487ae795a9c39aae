// Test helper: a pseudo-terminal pair standing in for a serial cable.
//
// The test (or a simulator) keeps the master side; the code under test opens
// `slavePath()` like any serial device. The pair keeps a slave descriptor of its
// own so that the line survives the code under test closing and reopening it, and
// puts the line into raw mode at once so that nothing is echoed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

class PtyPair {
public:
    PtyPair();  // aborts the test run if no pseudo-terminal can be had
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Writes all bytes to the master side.
    void send(const std::vector<std::uint8_t>& bytes);
    // Reads what arrived at the master side, waiting until `count` bytes came or
    // `timeoutMs` passed.
    std::vector<std::uint8_t> receive(std::size_t count, int timeoutMs);

    // Closes the master side: the slave side then sees a hang-up.
    void hangUp();
    // Closes the pair's own slave descriptor (a hang-up then also follows once
    // the code under test closes the last one).
    void releaseSlave();

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

}  // namespace platform::testing
