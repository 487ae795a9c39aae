/*
 * Opens a raw pseudo-terminal pair, keeps the line end open and makes the master non-blocking;
 * both are close-on-exec so started programs do not hold the line. The exclusive-mode watch uses
 * the held descriptor, so it exists only while that is open.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

PseudoTerminal::PseudoTerminal() {
    char name[128] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    // On failure both descriptors become -1, so close calls do nothing, and the non-empty error
    // makes ok() false.
    if (::openpty(&m_master, &m_heldLine, name, &raw, nullptr) != 0) {
        m_error = std::strerror(errno);
        m_master = m_heldLine = -1;
        return;
    }
    m_linePath = name;
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_heldLine, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    closeMaster();
    releaseLine();
}

void PseudoTerminal::closeMaster() {
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

void PseudoTerminal::releaseLine() {
    m_exclusiveReset.reset();  // it works through the held descriptor
    if (m_heldLine >= 0) {
        ::close(m_heldLine);
        m_heldLine = -1;
    }
}

}  // namespace platform

namespace platform {

bool PseudoTerminal::resetExclusiveModeAfterClients() {
    if (m_heldLine < 0) {
        return false;
    }
    // Built once and reused by later calls; a watch that failed is dropped so a later call tries
    // again.
    if (!m_exclusiveReset) {
        m_exclusiveReset = std::make_unique<ExclusiveModeReset>(m_linePath, m_heldLine);
    }
    if (!m_exclusiveReset->ok()) {
        m_exclusiveReset.reset();
        return false;
    }
    return true;
}

}  // namespace platform
