// The chip's USART0 as its data sheet describes it, in simulated time (CPU cycles).
//
// Receiver: a FIFO of two bytes (the depth may be changed to try other chips)
// plus the shift register. A byte that has arrived waits in the shift register
// while the FIFO is full; when the start bit of the next byte comes while it still
// waits, the waiting byte is lost (the new frame shifts in over it), the overrun
// is counted and DOR0 is set with the new byte.
//
// Transmitter: one data register plus the shift register. A byte written to UDR0
// moves to the shift register as soon as that is free and leaves it one frame
// time later (start bit, data bits, parity, stop bits at the rate that UBRR0 and
// U2X0 give). UDRE0 says the data register is free; TXC0 that both are empty.
//
// Bytes from the PC are sent by the adapter one after another at the line rate,
// from the moment they were handed over; the receiver takes each byte at its
// start bit and has it at its stop bit.
//
// Everything is computed lazily: callers move the clock with advanceTo() (each
// register access does it too) and read the bytes that left the transmitter.
// Interrupts are not raised; the firmware that runs on the bench polls the flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace chipbench {

enum class UsartRegister { Ucsr0a, Ucsr0b, Ucsr0c, Ubrr0l, Ubrr0h, Udr0 };

namespace usartbits {
// UCSR0A
inline constexpr std::uint8_t kRxc = 0x80;
inline constexpr std::uint8_t kTxc = 0x40;
inline constexpr std::uint8_t kUdre = 0x20;
inline constexpr std::uint8_t kFe = 0x10;
inline constexpr std::uint8_t kDor = 0x08;
inline constexpr std::uint8_t kU2x = 0x02;
inline constexpr std::uint8_t kMpcm = 0x01;
// UCSR0B
inline constexpr std::uint8_t kRxen = 0x10;
inline constexpr std::uint8_t kTxen = 0x08;
inline constexpr std::uint8_t kUcsz2 = 0x04;
}  // namespace usartbits

struct TimedByte {
    std::uint8_t value = 0;
    std::uint64_t cycle = 0;  // when its stop bit ended
};

struct UsartCounters {
    std::uint64_t overruns = 0;       // bytes lost in a full receiver
    std::uint64_t framingErrors = 0;  // bytes received at a rate or frame unlike the line's
    std::uint64_t lostToDisabledReceiver = 0;
    std::uint64_t transmitCollisions = 0;  // UDR0 written while UDRE0 was clear
    std::uint64_t received = 0;            // bytes that reached the FIFO
    std::uint64_t sent = 0;
};

class ChipUsart {
public:
    // `clockHz`: the CPU clock; `lineBaud`: the rate at which the PC's adapter
    // sends (8N1); `fifoDepth`: receive FIFO places besides the shift register.
    ChipUsart(std::uint64_t clockHz, unsigned lineBaud, std::size_t fifoDepth = 2);

    std::uint8_t read(UsartRegister reg, std::uint64_t cycle);
    void write(UsartRegister reg, std::uint8_t value, std::uint64_t cycle);

    // Bytes the PC sent: the adapter puts them on the line one after another,
    // the first no earlier than `cycle`.
    void sendFromPc(const std::uint8_t* bytes, std::size_t count, std::uint64_t cycle);
    void advanceTo(std::uint64_t cycle);

    // Bytes that have left the transmitter since the last call, in order.
    std::vector<TimedByte> takeSent();

    // Whether a byte leaves the transmitter by `cycle` (without moving the clock).
    bool sendsByteBy(std::uint64_t cycle) const { return m_txShift && m_txShiftDoneAt <= cycle; }
    // Bytes the adapter still holds for the line.
    std::size_t bytesWaitingForLine() const { return m_fromPc.size(); }
    const UsartCounters& counters() const { return m_counters; }
    // The chip's own rate as UBRR0 and U2X0 set it.
    double chipBaud() const;
    std::uint64_t lineByteCycles() const { return m_lineByteCycles; }
    // One frame of the transmitter, in cycles.
    std::uint64_t frameCycles() const;

private:
    struct ReceivedByte {
        std::uint8_t value = 0;
        bool overrunBefore = false;
        bool framingError = false;
    };
    struct ShiftingByte {
        ReceivedByte byte;
        std::uint64_t doneAt = 0;
        bool complete = false;
    };
    struct PcByte {
        std::uint8_t value = 0;
        std::uint64_t handedOverAt = 0;
    };

    void advanceReceiver(std::uint64_t cycle);
    void advanceTransmitter(std::uint64_t cycle);
    void moveShiftedByteToFifo();
    bool frameMatchesLine() const;
    std::uint8_t statusA() const;

    std::uint64_t m_clockHz;
    std::uint64_t m_lineByteCycles;
    std::size_t m_fifoDepth;

    std::uint8_t m_ucsr0a = usartbits::kUdre;
    std::uint8_t m_ucsr0b = 0;
    std::uint8_t m_ucsr0c = 0x06;  // 8N1 after reset
    std::uint16_t m_ubrr = 0;
    std::uint64_t m_now = 0;

    std::deque<PcByte> m_fromPc;
    std::uint64_t m_lineFreeAt = 0;
    std::optional<ShiftingByte> m_rxShift;
    std::deque<ReceivedByte> m_rxFifo;
    std::uint8_t m_lastRead = 0;

    std::optional<std::uint8_t> m_txData;
    std::optional<std::uint8_t> m_txShift;
    std::uint64_t m_txShiftDoneAt = 0;
    std::vector<TimedByte> m_sent;

    UsartCounters m_counters;
};

}  // namespace chipbench
