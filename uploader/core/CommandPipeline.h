// Keeps several load-byte or read-word commands of one page in flight, so that a
// USB serial adapter's latency is paid once per window rather than once per
// command, while every reply is still taken and judged in order.
//
// With a window of 1 it is the plain exchange: one write of the command, one
// wait for its reply, the reply being everything that wait read.
#pragma once

#include <cstddef>
#include <vector>

#include "ReplyWait.h"
#include "UploaderPort.h"

namespace kelofw {

// How many commands may be in flight before the board's receiver can overflow.
//
// The board's UART holds three unread bytes (a two-byte FIFO and the shift
// register); a fourth arriving byte is lost. Its program takes each byte at once
// unless (a) it is writing a page or erasing, or (b) it waits for room in its
// transmitter (the data register and the shift register, two bytes) to queue a
// reply byte.
// - (a) never overlaps a window: "A", "m", "e", "l", "L" and "P" are sent alone
//   and their acknowledgement awaited, and "m" and "e" acknowledge after the work.
// - "c"/"C": two bytes in, one byte out. The transmitter gets one byte every two
//   byte times and sends it in one, so it never holds two and (b) never happens:
//   any window is safe.
// - "R": one byte in, two out, so the transmitter falls behind. A page's run
//   starts with it empty (the "A" before was answered and its reply read). When
//   the program waits to queue a byte of the reply to R(k), the transmitter holds
//   either both bytes of R(k-1) or its second byte and the first of R(k): R(k-1)
//   and R(k) are both still unanswered at the uploader. A byte is lost only when
//   R(k+4) arrives while R(k+1), R(k+2) and R(k+3) wait unread: six commands,
//   R(k-1) to R(k+4), sent and not yet answered.
// So with at most 5 commands in flight the board can never overrun, whatever the
// adapter's latency or the uploader's timing; with 6 it can.
inline constexpr int kMaxCommandWindow = 5;

class CommandPipeline {
public:
    struct Command {
        Bytes bytes;
        int replyLength = 1;
    };

    // `window` (1 or more) commands at most are sent ahead of the reply awaited.
    CommandPipeline(UploaderPort& port, ReplyWait& wait, int window, std::vector<Command> commands);

    // Tops the window up in one write, then waits for the reply to the next
    // command in order, each with the wait's own tick limit. False when the wait
    // was interrupted; nothing more is sent then.
    bool nextReply();

    // The reply to the command taken by the last nextReply(): its bytes while
    // later commands are in flight, everything that came when none is (so that a
    // byte too many makes the reply wrong, as it does one command at a time).
    const Bytes& reply() const { return m_reply; }

private:
    UploaderPort& m_port;
    ReplyWait& m_wait;
    std::size_t m_window;
    std::vector<Command> m_commands;
    std::size_t m_sent = 0;
    std::size_t m_answered = 0;
    Bytes m_received;  // read, not yet handed out
    Bytes m_reply;
};

}  // namespace kelofw
