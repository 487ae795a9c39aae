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

// How many commands may be in flight without overrunning the board.
//
// The board's receiver holds three unread bytes: a two-byte FIFO and the shift
// register. A byte is lost when its start bit arrives while all three are taken.
// The bootloader serves one command at a time and waits for its transmitter
// (the data register and the shift register, emptied at the line rate of one
// byte time T each) before each reply byte; only while it waits does it leave
// bytes unread. "m", "e", "l", "L" and "P" are sent alone and their answer
// awaited, and "m" and "e" answer after the work, so busy times never meet a
// window. "A" (three bytes in, one out) never makes the board wait: it goes
// with a page's loads, before and after them, and before a page's reads, and
// counts as one command of the window. A command counts as in flight from its
// sending until its whole answer has been read here; answers held in a USB
// adapter have left the board and only make the count err on the safe side.
//
// Loads ("c"/"C" and a data byte: two bytes in, one out). A load's answer is
// queued when its second byte has arrived, at least 2T after the answer before
// it, which has left the data register T after it was queued. The bootloader
// never waits for its transmitter, takes every byte on arrival and holds at
// most the one it is taking: two bytes free whatever the window. What bounds
// the window is the adapter: the line to the board must not run dry while
// answers wait for the adapter's tick. At 16 ms, 16 ms / 2T = 15.4 loads cross
// the line between two ticks; 32 loads (33 ms of line time at 19200 baud)
// cover twice that, a tick missed by a busy PC included.
inline constexpr int kLoadWindow = 32;
//
// Reads ("R": one byte in, two out). The bootloader answers one read per 2T
// while reads arrive one per T, so they pile up in its receiver. With W reads
// in flight: the answer to R(k) ends at the moment the bootloader, having
// queued the second byte of R(k+1), takes R(k+2); the sender tops up with
// R(k+W) on that answer, and its start bit may come as the bootloader takes
// R(k+2) (the PC's receiver reports a byte in its stop bit, the bootloader's
// loop needs a few cycles): R(k+2) to R(k+W-1), W-2 bytes, are still counted
// in the receiver. With R(k+W) coming in, W-1 bytes are taken:
//   W = 5: four, one lost (what the chip does);
//   W = 4: three, full, no byte of margin;
//   W = 3: two, one byte free.
// A later adapter tick only delays the top-up, while the bootloader goes on
// taking reads, so the receiver holds no more at any latency. A page starts
// with the board idle (every answer before was read): "A", R(1) and R(2) go
// out together; the bootloader takes each as it arrives, R(2) as the answer to
// "A" ends, and R(3), sent on that answer, arrives after R(2): two bytes.
inline constexpr int kReadWindow = 3;

// The windows of one run: how many loads and how many reads may be in flight.
struct CommandWindows {
    int loads = 1;
    int reads = 1;
};

// The windows for "at most `commands` in flight": each kind gets as many as it
// may have, up to `commands`. 1 (or less) sends one command at a time.
CommandWindows windowsFor(int commands);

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
