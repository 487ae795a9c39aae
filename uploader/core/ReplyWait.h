// Waiting for a bootloader's reply: `ticksWaited`, `tickLimit` and `replyBytes`.
//
// A wait takes bytes from the port until at least `charlen` have come or
// `tickLimit` ticks of 100 ms have passed, and leaves everything it read in
// `replyBytes`, whole: it never judges the reply. Between reads it sleeps in the
// tick source until bytes arrive or the next tick is due.
#pragma once

#include <cstdint>
#include <functional>

#include "TickSource.h"
#include "UploaderPort.h"

namespace kelofw {

class ReplyWait {
public:
    ReplyWait(UploaderPort& port, TickSource& ticks);

    // The 100 ms tick: adds one to `ticksWaited`, which stops at its maximum.
    void tick();

    // Empties `replyBytes`, starts `ticksWaited` at 0 and collects the reply. Ends
    // early when the port has vanished (no byte can come) or on interrupt().
    void waitForReply(int charlen);

    int ticksWaited() const { return m_ticksWaited; }
    int tickLimit() const { return m_tickLimit; }
    // Keeps its value between waits until a caller sets it again.
    void setTickLimit(int ticks);
    const Bytes& replyBytes() const { return m_replyBytes; }

    // Ends the current wait, and every later one at once, until clearInterrupt().
    void interrupt() { m_interrupted = true; }
    void clearInterrupt() { m_interrupted = false; }
    // Also true once `stopRequested` (below) says so.
    bool interrupted() const { return m_interrupted || (m_stopRequested && m_stopRequested()); }

    // A gentler end, for a stop asked for from outside (a signal): the wait in
    // progress runs to its end, so that the board finishes the command it is
    // answering, and from then on the run counts as interrupted.
    void setStopRequest(std::function<bool()> stopRequested) {
        m_stopRequested = std::move(stopRequested);
    }

private:
    UploaderPort& m_port;
    TickSource& m_ticks;
    std::int16_t m_ticksWaited = 0;
    std::int16_t m_tickLimit = 0;
    Bytes m_replyBytes;
    bool m_interrupted = false;
    std::function<bool()> m_stopRequested;
};

}  // namespace kelofw
