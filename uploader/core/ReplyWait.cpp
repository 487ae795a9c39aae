/*
 * Runs a reply wait as rounds of expect, sleep in the tick source and read, counting ticks in a
 * 16-bit counter that stops at its maximum.
 */
#include "ReplyWait.h"

#include <limits>

namespace kelofw {

ReplyWait::ReplyWait(UploaderPort& port, TickSource& ticks) : m_port(port), m_ticks(ticks) {}

void ReplyWait::tick() {
    // Stopping at 32767 keeps the count from wrapping to a negative value.
    if (m_ticksWaited < std::numeric_limits<std::int16_t>::max()) {
        ++m_ticksWaited;
    }
}

void ReplyWait::setTickLimit(int ticks) {
    m_tickLimit = static_cast<std::int16_t>(ticks);
}

void ReplyWait::waitForReply(int charlen) {
    m_ticksWaited = 0;
    m_replyBytes.clear();
    // Tested before each round, so a wait for 0 bytes or with a limit of 0 returns without
    // reading.
    while (static_cast<int>(m_replyBytes.size()) < charlen && m_ticksWaited < m_tickLimit &&
           !m_interrupted && !m_port.isGone()) {
        // One wake-up for the whole reply, not one a byte (on Windows).
        m_port.expectBytes(static_cast<std::size_t>(charlen) - m_replyBytes.size());
        for (int due = m_ticks.waitForDataOrTick(m_port.waitHandle()); due > 0; --due) {
            tick();
        }
        m_replyBytes += m_port.readBytes();
    }
}

}  // namespace kelofw
