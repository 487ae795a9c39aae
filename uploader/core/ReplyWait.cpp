#include "ReplyWait.h"

#include <limits>

namespace kelofw {

ReplyWait::ReplyWait(UploaderPort& port, TickSource& ticks) : m_port(port), m_ticks(ticks) {}

void ReplyWait::tick() {
    if (m_tickcount < std::numeric_limits<std::int16_t>::max()) {
        ++m_tickcount;
    }
}

void ReplyWait::setTicklimit(int ticks) {
    m_ticklimit = static_cast<std::int16_t>(ticks);
}

void ReplyWait::RxWait(int charlen) {
    m_tickcount = 0;
    m_rxbuffer.clear();
    while (static_cast<int>(m_rxbuffer.size()) < charlen && m_tickcount < m_ticklimit &&
           !m_interrupted && !m_port.isGone()) {
        for (int due = m_ticks.waitForDataOrTick(m_port.waitDescriptor()); due > 0; --due) {
            tick();
        }
        m_rxbuffer += m_port.portread();
    }
}

}  // namespace kelofw
