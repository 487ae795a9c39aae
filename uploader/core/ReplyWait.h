// Waiting for a bootloader's reply: `tickcount`, `ticklimit` and `rxbuffer`.
//
// A wait takes bytes from the port until at least `charlen` have come or
// `ticklimit` ticks of 100 ms have passed, and leaves everything it read in
// `rxbuffer`, whole: it never judges the reply. Between reads it sleeps in the
// tick source until bytes arrive or the next tick is due.
#pragma once

#include <cstdint>

#include "TickSource.h"
#include "UploaderPort.h"

namespace kelofw {

class ReplyWait {
public:
    ReplyWait(UploaderPort& port, TickSource& ticks);

    // The 100 ms tick: adds one to `tickcount`, which stops at its maximum.
    void tick();

    // Empties `rxbuffer`, starts `tickcount` at 0 and collects the reply. Ends
    // early when the port has vanished (no byte can come) or on interrupt().
    void RxWait(int charlen);

    int tickcount() const { return m_tickcount; }
    int ticklimit() const { return m_ticklimit; }
    // Keeps its value between waits until a caller sets it again.
    void setTicklimit(int ticks);
    const Bytes& rxbuffer() const { return m_rxbuffer; }

    // Ends the current wait, and every later one at once, until clearInterrupt().
    void interrupt() { m_interrupted = true; }
    void clearInterrupt() { m_interrupted = false; }
    bool interrupted() const { return m_interrupted; }

private:
    UploaderPort& m_port;
    TickSource& m_ticks;
    std::int16_t m_tickcount = 0;
    std::int16_t m_ticklimit = 0;
    Bytes m_rxbuffer;
    bool m_interrupted = false;
};

}  // namespace kelofw
