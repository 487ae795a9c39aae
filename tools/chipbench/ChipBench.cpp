#include "ChipBench.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace chipbench {

namespace {

// Simulated time between looks at the line and the wall clock: 100 us, a
// fifth of a byte at 19200 baud, so that a byte from the PC reaches the chip
// at most that much later than it would on a real line.
constexpr std::uint64_t kStepCycles = kChipClockHz / 10'000;
// Bytes towards the PC that may wait for a reader before the oldest are dropped.
constexpr std::size_t kMaxWaitingTowardsPc = 1 << 16;

std::int64_t monotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::int64_t cyclesToNs(std::uint64_t cycles) {
    return static_cast<std::int64_t>(cycles * 1'000 / (kChipClockHz / 1'000'000));
}

}  // namespace

ChipBench::ChipBench(BenchOptions options)
    : m_options(std::move(options)),
      m_chip(m_options.chip),
      m_tickCycles(static_cast<std::uint64_t>(m_options.latencyMs) * kChipClockHz / 1000) {}

bool ChipBench::start() {
    if (!m_chip.error().empty()) {
        m_error = m_chip.error();
        return false;
    }
    if (!m_line.ok()) {
        m_error = "cannot create a pseudo-terminal: " + m_line.error();
        return false;
    }
    // A client killed while it held the line must not lock out the next one.
    (void)m_line.resetExclusiveModeAfterClients();
    if (m_options.com > 0 &&
        !m_lease.take(m_options.com, m_line.linePath(), m_options.registryIni)) {
        m_error = m_lease.error();
        return false;
    }
    return true;
}

void ChipBench::run(const std::function<bool()>& stopRequested) {
    const std::int64_t startNs = monotonicNs();
    const std::uint64_t startCycle = m_chip.cycle();
    std::int64_t lastNs = startNs;
    while (!stopRequested()) {
        if (!m_chip.runUntil(m_chip.cycle() + kStepCycles)) {
            m_cpuStopped = true;
            break;
        }
        releaseBytesToPc();
        takeBytesFromPc();

        const std::int64_t nowNs = monotonicNs();
        const std::int64_t simulatedNs = cyclesToNs(m_chip.cycle() - startCycle);
        const std::int64_t lagNs = (nowNs - startNs) - simulatedNs;
        m_pacing.maxLagMs = std::max(m_pacing.maxLagMs, double(lagNs) / 1e6);
        if (lagNs > 1'000'000) {
            m_pacing.secondsBehind += double(nowNs - lastNs) / 1e9;
        }
        lastNs = nowNs;
        if (lagNs < 0) {
            // Ahead of the wall clock: wait, but wake at once for bytes from the PC.
            pollfd line{m_line.master(), POLLIN, 0};
            const timespec wait{0, -lagNs};
            (void)::ppoll(&line, 1, &wait, nullptr);
        }
    }
    m_chip.usart().advanceTo(m_chip.cycle());
    releaseBytesToPc();
    m_pacing.simulatedSeconds = double(cyclesToNs(m_chip.cycle() - startCycle)) / 1e9;
    m_pacing.wallSeconds = double(monotonicNs() - startNs) / 1e9;
}

void ChipBench::takeBytesFromPc() {
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_line.master(), buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        m_bytesFromPc += static_cast<std::uint64_t>(got);
        m_chip.usart().sendFromPc(buffer, static_cast<std::size_t>(got), m_chip.cycle());
    }
}

void ChipBench::releaseBytesToPc() {
    for (TimedByte byte : m_chip.usart().takeSent()) {
        if (m_tickCycles > 0) {
            // The adapter's latency timer: the byte waits for the next tick.
            byte.cycle = (byte.cycle + m_tickCycles - 1) / m_tickCycles * m_tickCycles;
        }
        m_towardsPc.push_back(byte);
    }
    while (m_towardsPc.size() > kMaxWaitingTowardsPc) {
        m_towardsPc.pop_front();
    }
    std::uint8_t buffer[4096];
    std::size_t count = 0;
    while (count < m_towardsPc.size() && count < sizeof buffer &&
           m_towardsPc[count].cycle <= m_chip.cycle()) {
        buffer[count] = m_towardsPc[count].value;
        ++count;
    }
    if (count == 0) {
        return;
    }
    const ssize_t written = ::write(m_line.master(), buffer, count);
    if (written > 0) {
        m_bytesToPc += static_cast<std::uint64_t>(written);
        m_towardsPc.erase(m_towardsPc.begin(), m_towardsPc.begin() + written);
    }
}

}  // namespace chipbench
