/*
 * Sizes the command windows and runs a pipeline of commands. Each nextReply writes as many
 * commands as the window allows and hands out one reply in order.
 */
#include "CommandPipeline.h"

#include <algorithm>

namespace kelofw {

CommandWindows windowsFor(int commands) {
    // windowsFor(8) gives 8 loads and 3 reads; 0 or less gives 1 and 1.
    const int wanted = std::max(commands, 1);
    return {std::min(wanted, kLoadWindow), std::min(wanted, kReadWindow)};
}

CommandPipeline::CommandPipeline(UploaderPort& port, ReplyWait& wait, int window,
                                 std::vector<Command> commands)
    : m_port(port),
      m_wait(wait),
      m_window(window < 1 ? 1 : static_cast<std::size_t>(window)),
      m_commands(std::move(commands)) {}

bool CommandPipeline::nextReply() {
    if (m_wait.interrupted() || m_answered >= m_commands.size()) {
        return false;
    }
    Bytes burst;
    while (m_sent < m_commands.size() && m_sent - m_answered < m_window) {
        burst += m_commands[m_sent++].bytes;
    }
    m_port.writeBytes(burst);
    const auto length = static_cast<std::size_t>(m_commands[m_answered].replyLength);
    // Bytes already read past an earlier reply may hold this one whole, and then no wait is made.
    if (m_received.size() < length) {
        m_wait.waitForReply(static_cast<int>(length - m_received.size()));
        if (m_wait.interrupted()) {
            return false;
        }
        m_received += m_wait.replyBytes();
    }
    ++m_answered;
    if (m_answered == m_sent) {
        m_reply = std::move(m_received);
        m_received.clear();
    } else {
        m_reply = m_received.substr(0, length);
        m_received.erase(0, length);
    }
    return true;
}

}  // namespace kelofw
