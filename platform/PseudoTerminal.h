// A serial cable made of a pseudo-terminal, for simulated devices and tests.
//
// The simulator (or test) keeps the master side; the program under test opens
// `linePath()` like any serial device. The line is put into raw mode at once so
// that nothing is echoed, and a descriptor of the line end is held here so that
// the line survives the program closing and reopening it.
#pragma once

#include <string>

namespace platform {

class PseudoTerminal {
public:
    PseudoTerminal();  // ok() tells whether one could be had
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    // The master side, non-blocking; -1 once closed.
    int master() const { return m_master; }
    // The device path the program opens, e.g. /dev/pts/3.
    const std::string& linePath() const { return m_linePath; }

    // Closing the master side makes the program see a hang-up.
    void closeMaster();
    // Gives up the held line end; the last close by the program then hangs up too.
    void releaseLine();

private:
    int m_master = -1;
    int m_heldLine = -1;
    std::string m_linePath;
    std::string m_error;
};

}  // namespace platform
