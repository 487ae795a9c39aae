// A serial cable made of a pseudo-terminal, for simulated devices and tests.
//
// The simulator (or test) keeps the master side; the program under test opens
// `linePath()` like any serial device. The line is put into raw mode at once so
// that nothing is echoed, and a descriptor of the line end is held here so that
// the line survives the program closing and reopening it.
#pragma once

#include <memory>
#include <string>

#include "ExclusiveModeReset.h"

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

    // From now on, clears the line's exclusive mode whenever its last client has
    // gone, also one that was killed (see ExclusiveModeReset). False when the
    // line cannot be watched; the terminal works on without the watch.
    bool resetExclusiveModeAfterClients();
    // The watch started above; null before.
    const ExclusiveModeReset* exclusiveModeReset() const { return m_exclusiveReset.get(); }

private:
    int m_master = -1;
    int m_heldLine = -1;
    std::string m_linePath;
    std::string m_error;
    std::unique_ptr<ExclusiveModeReset> m_exclusiveReset;
};

}  // namespace platform
