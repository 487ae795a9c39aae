// Test helper: a pseudo-terminal standing in for a serial cable, with the test
// playing the device on the master side (see PseudoTerminal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PseudoTerminal.h"

namespace platform::testing {

class PtyPair {
public:
    PtyPair();  // aborts the test run if no pseudo-terminal can be had
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return m_line.linePath(); }
    int masterFd() const { return m_line.master(); }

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
    PseudoTerminal m_line;
};

}  // namespace platform::testing
