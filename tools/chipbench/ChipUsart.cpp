/*
 * Simulates USART0 against a CPU cycle counter, lazily. Every register access and sendFromPc first
 * calls advanceTo, which moves m_now forward (never back) and runs the receiver, then the
 * transmitter, up to it. PC bytes wait in m_fromPc for a free line, shift into m_rxShift and move
 * into the FIFO when it has room; reading UDR0 pops the FIFO and pulls a waiting byte up. Written
 * bytes pass from m_txData to m_txShift and collect in m_sent until takeSent swaps them out.
 */
#include "ChipUsart.h"

#include <algorithm>
#include <cmath>

namespace chipbench {

using namespace usartbits;

namespace {

constexpr unsigned kLineFrameBits = 10;  // 8N1: start, eight data bits, stop
// Beyond this difference between the chip's rate and the line's, the receiver
// samples the wrong bits (the data sheet's limit for 8N1 at normal speed).
constexpr double kRateTolerance = 0.045;

}  // namespace

// One 10-bit line frame in cycles, rounded: 16 MHz at 19200 baud gives 8333.3, stored as 8333. A
// FIFO depth of zero is raised to one.
ChipUsart::ChipUsart(std::uint64_t clockHz, unsigned lineBaud, std::size_t fifoDepth)
    : m_clockHz(clockHz),
      m_lineByteCycles(
          static_cast<std::uint64_t>(std::llround(double(clockHz) * kLineFrameBits / lineBaud))),
      m_fifoDepth(std::max<std::size_t>(fifoDepth, 1)) {}

double ChipUsart::chipBaud() const {
    // UBRR0 = 51 at 16 MHz gives 16e6 / (16 × 52) ≈ 19230.8 baud, or twice that with U2X0.
    const unsigned divisor = (m_ucsr0a & kU2x) ? 8 : 16;
    return double(m_clockHz) / (divisor * (m_ubrr + 1.0));
}

std::uint64_t ChipUsart::frameCycles() const {
    // The size code joins UCSR0C bits 2..1 with UCSZ2 from UCSR0B; code 7 means nine bits, and
    // codes 4 to 6 fall back to eight.
    const unsigned sizeCode = ((m_ucsr0c >> 1) & 0x3) | ((m_ucsr0b & kUcsz2) ? 0x4 : 0);
    const unsigned dataBits = sizeCode == 7 ? 9 : std::min(sizeCode, 3u) + 5;
    const unsigned parityBits = (m_ucsr0c & 0x20) ? 1 : 0;
    const unsigned stopBits = (m_ucsr0c & 0x08) ? 2 : 1;
    // Start bit included: 8N1 with UBRR0 = 51 gives 10 × 16 × 52 = 8320 cycles.
    const unsigned bits = 1 + dataBits + parityBits + stopBits;
    const std::uint64_t bitCycles = ((m_ucsr0a & kU2x) ? 8u : 16u) * (m_ubrr + 1u);
    return bits * bitCycles;
}

bool ChipUsart::frameMatchesLine() const {
    // The mask covers parity, stop bits and size; the line rate is taken back from the rounded
    // cycles, 19200.8 for 8333, so 19230.8 passes the 4.5 % check and 38461.5 fails it.
    const bool eightNoneOne = (m_ucsr0c & 0x3E) == 0x06 && !(m_ucsr0b & kUcsz2);
    const double lineBaud = double(m_clockHz) * kLineFrameBits / double(m_lineByteCycles);
    return eightNoneOne && std::abs(chipBaud() - lineBaud) <= kRateTolerance * lineBaud;
}

void ChipUsart::sendFromPc(const std::uint8_t* bytes, std::size_t count, std::uint64_t cycle) {
    advanceTo(cycle);
    for (std::size_t i = 0; i < count; ++i) {
        // All bytes share one hand-over cycle; advanceReceiver spaces them by m_lineFreeAt.
        m_fromPc.push_back({bytes[i], cycle});
    }
}

void ChipUsart::advanceTo(std::uint64_t cycle) {
    m_now = std::max(m_now, cycle);
    advanceReceiver(m_now);
    advanceTransmitter(m_now);
}

void ChipUsart::advanceReceiver(std::uint64_t cycle) {
    // Each pass first finishes the shifting byte whose stop bit has passed, then starts the next
    // PC byte once both its hand-over and the free line have come.
    for (;;) {
        if (m_rxShift && !m_rxShift->complete && m_rxShift->doneAt <= cycle) {
            m_rxShift->complete = true;
            moveShiftedByteToFifo();
        }
        if (m_fromPc.empty()) {
            return;
        }
        const std::uint64_t start = std::max(m_fromPc.front().handedOverAt, m_lineFreeAt);
        if (start > cycle) {
            return;
        }
        // The previous byte's stop bit ended no later than this start bit, so
        // the check above has already moved it on.
        const std::uint8_t value = m_fromPc.front().value;
        m_fromPc.pop_front();
        // The line stays busy for the whole frame even if the byte is then dropped or lost.
        m_lineFreeAt = start + m_lineByteCycles;
        if (!(m_ucsr0b & kRxen)) {
            ++m_counters.lostToDisabledReceiver;
            continue;
        }
        bool overrun = false;
        // Still complete here means moveShiftedByteToFifo found the FIFO full.
        if (m_rxShift && m_rxShift->complete) {
            // Both FIFO places are full and a byte waits in the shift register:
            // the new start bit shifts in over it.
            ++m_counters.overruns;
            overrun = true;
        }
        const bool framingError = !frameMatchesLine();
        if (framingError) {
            ++m_counters.framingErrors;
        }
        // The overrun flag rides on the new byte, so DOR0 shows when it reaches the FIFO head.
        m_rxShift = ShiftingByte{{value, overrun, framingError}, m_lineFreeAt, false};
    }
}

void ChipUsart::moveShiftedByteToFifo() {
    // A complete byte without room stays in the shift register, where the next start bit overruns
    // it.
    if (m_rxShift && m_rxShift->complete && m_rxFifo.size() < m_fifoDepth) {
        m_rxFifo.push_back(m_rxShift->byte);
        m_rxShift.reset();
        ++m_counters.received;
    }
}

void ChipUsart::advanceTransmitter(std::uint64_t cycle) {
    // Looping lets one long advance finish both the shifting byte and the held one; timing from
    // the previous done cycle leaves no gap between frames.
    while (m_txShift && m_txShiftDoneAt <= cycle) {
        m_sent.push_back({*m_txShift, m_txShiftDoneAt});
        ++m_counters.sent;
        m_txShift.reset();
        if (m_txData) {
            // The next frame starts right after the stop bit of the last one.
            m_txShift = m_txData;
            m_txData.reset();
            m_txShiftDoneAt += frameCycles();
        } else {
            m_ucsr0a |= kTxc;
        }
    }
}

std::uint8_t ChipUsart::statusA() const {
    // RXC0, FE0 and DOR0 come from the FIFO head and UDRE0 from the empty data register; only the
    // other three bits are stored.
    std::uint8_t value = m_ucsr0a & (kTxc | kU2x | kMpcm);
    if (!m_rxFifo.empty()) {
        value |= kRxc;
        value |= m_rxFifo.front().framingError ? kFe : 0;
        value |= m_rxFifo.front().overrunBefore ? kDor : 0;
    }
    if (!m_txData) {
        value |= kUdre;
    }
    return value;
}

std::uint8_t ChipUsart::read(UsartRegister reg, std::uint64_t cycle) {
    advanceTo(cycle);
    switch (reg) {
        case UsartRegister::Ucsr0a:
            return statusA();
        case UsartRegister::Ucsr0b:
            return m_ucsr0b;
        case UsartRegister::Ucsr0c:
            return m_ucsr0c;
        case UsartRegister::Ubrr0l:
            return static_cast<std::uint8_t>(m_ubrr & 0xFF);
        case UsartRegister::Ubrr0h:
            return static_cast<std::uint8_t>(m_ubrr >> 8);
        case UsartRegister::Udr0:
            // An empty FIFO repeats the last byte read.
            if (!m_rxFifo.empty()) {
                m_lastRead = m_rxFifo.front().value;
                m_rxFifo.pop_front();
                moveShiftedByteToFifo();
            }
            return m_lastRead;
    }
    return 0;
}

void ChipUsart::write(UsartRegister reg, std::uint8_t value, std::uint64_t cycle) {
    advanceTo(cycle);
    switch (reg) {
        case UsartRegister::Ucsr0a:
            if (value & kTxc) {
                m_ucsr0a &= static_cast<std::uint8_t>(~kTxc);  // cleared by writing a one
            }
            // Only U2X0 and MPCM0 take the written value; TXC0 changes only through the clearing
            // above.
            m_ucsr0a =
                static_cast<std::uint8_t>((m_ucsr0a & ~(kU2x | kMpcm)) | (value & (kU2x | kMpcm)));
            break;
        case UsartRegister::Ucsr0b:
            if ((m_ucsr0b & kRxen) && !(value & kRxen)) {
                m_rxFifo.clear();  // disabling the receiver flushes it
                m_rxShift.reset();
            }
            m_ucsr0b = value;
            break;
        case UsartRegister::Ucsr0c:
            m_ucsr0c = value;
            break;
        case UsartRegister::Ubrr0l:
            // UBRR0 holds twelve bits: the high write keeps four.
            m_ubrr = static_cast<std::uint16_t>((m_ubrr & 0x0F00) | value);
            break;
        case UsartRegister::Ubrr0h:
            m_ubrr = static_cast<std::uint16_t>((m_ubrr & 0x00FF) | ((value & 0x0F) << 8));
            break;
        case UsartRegister::Udr0:
            if (!(m_ucsr0b & kTxen)) {
                break;
            }
            if (m_txData) {
                ++m_counters.transmitCollisions;  // the data sheet: the write is ignored
                break;
            }
            m_ucsr0a &= static_cast<std::uint8_t>(~kTxc);
            // An idle shift register takes the byte at once, so UDRE0 stays set.
            if (!m_txShift) {
                m_txShift = value;
                m_txShiftDoneAt = m_now + frameCycles();
            } else {
                m_txData = value;
            }
            break;
    }
}

std::vector<TimedByte> ChipUsart::takeSent() {
    std::vector<TimedByte> sent;
    // The swap leaves m_sent empty for the next batch.
    sent.swap(m_sent);
    return sent;
}

}  // namespace chipbench
