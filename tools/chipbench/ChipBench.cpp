#include "ChipBench.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace chipbench {

namespace {

// Simulated time between looks at the line and the wall clock: 100 us, a
// fifth of a byte at 19200 baud, so that a byte from the PC reaches the chip
// at most that much later than it would on a real line.
constexpr std::uint64_t kStepCycles = kChipClockHz / 10'000;
// Bytes towards the PC that may wait for a reader before the oldest are dropped.
constexpr std::size_t kMaxWaitingTowardsPc = 1 << 16;
// How long the chip waits for the PC to read released bytes; a PC that takes
// longer is taken to be absent until it has read everything.
constexpr std::int64_t kReadAllowanceNs = 20'000'000;
// How long the chip then waits for the PC's answer, which a program writes as
// soon as it has read; none may be coming (a reply still incomplete).
constexpr std::int64_t kAnswerAllowanceNs = 300'000;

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

ChipBench::~ChipBench() {
    if (m_lineWatch >= 0) {
        ::close(m_lineWatch);
    }
}

bool ChipBench::start() {
    if (!m_chip.error().empty()) {
        m_error = m_chip.error();
        return false;
    }
    if (!m_line.ok()) {
        m_error = "cannot create a pseudo-terminal: " + m_line.error();
        return false;
    }
    m_lineWatch = ::open(m_line.linePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_lineWatch < 0) {
        m_error = "cannot open " + m_line.linePath();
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
    // Where the chip's clock stands against the wall clock: it moves on by the
    // time the PC takes to answer.
    std::int64_t originNs = startNs;
    std::int64_t lastNs = startNs;
    while (!stopRequested()) {
        if (!m_chip.runUntil(nextStop())) {
            m_cpuStopped = true;
            break;
        }
        if (releaseBytesToPc()) {
            const std::int64_t answerNs = waitForPcAnswer(stopRequested);
            originNs += answerNs;
            m_pacing.pcAnswerSeconds += double(answerNs) / 1e9;
        }
        takeBytesFromPc();

        const std::int64_t nowNs = monotonicNs();
        const std::int64_t simulatedNs = cyclesToNs(m_chip.cycle() - startCycle);
        const std::int64_t lagNs = (nowNs - originNs) - simulatedNs;
        m_pacing.maxLagMs = std::max(m_pacing.maxLagMs, double(lagNs) / 1e6);
        if (lagNs > 1'000'000) {
            m_pacing.secondsBehind += double(nowNs - lastNs) / 1e9;
        }
        lastNs = nowNs;
        if (lagNs < 0) {
            // Ahead of the wall clock: wait, but wake at once for bytes from the PC.
            pollfd line{m_line.master(), POLLIN, 0};
            const std::int64_t aheadNs = std::min<std::int64_t>(-lagNs, 10'000'000);
            const timespec wait{0, static_cast<long>(aheadNs)};
            (void)::ppoll(&line, 1, &wait, nullptr);
        }
    }
    m_chip.usart().advanceTo(m_chip.cycle());
    releaseBytesToPc();
    m_pacing.simulatedSeconds = double(cyclesToNs(m_chip.cycle() - startCycle)) / 1e9;
    m_pacing.wallSeconds = double(monotonicNs() - startNs) / 1e9;
}

std::uint64_t ChipBench::nextStop() const {
    std::uint64_t stop = m_chip.cycle() + kStepCycles;
    if (!m_towardsPc.empty()) {
        stop = std::min(stop, std::max(m_towardsPc.front().cycle, m_chip.cycle() + 1));
    }
    return stop;
}

std::int64_t ChipBench::waitForPcAnswer(const std::function<bool()>& stopRequested) {
    const auto allRead = [this] {
        int count = 0;
        return ::ioctl(m_lineWatch, FIONREAD, &count) != 0 || count == 0;
    };
    const auto waitForPc = [this](std::int64_t ns) {
        pollfd line{m_line.master(), POLLIN, 0};
        const timespec wait{0, static_cast<long>(ns)};
        return ::ppoll(&line, 1, &wait, nullptr) > 0;
    };
    const std::int64_t startNs = monotonicNs();
    const std::int64_t readDeadline = startNs + (m_readerAbsent ? 0 : kReadAllowanceNs);
    std::int64_t answerDeadline = 0;  // set once the PC has read everything
    for (;;) {
        const std::int64_t nowNs = monotonicNs();
        if (!allRead()) {
            if (nowNs >= readDeadline || stopRequested()) {
                m_readerAbsent = true;
                return 0;
            }
        } else {
            m_readerAbsent = false;
            if (answerDeadline == 0) {
                answerDeadline = nowNs + kAnswerAllowanceNs;
            }
            if (nowNs >= answerDeadline) {
                return 0;  // no answer: a reply may still be incomplete
            }
        }
        const std::int64_t waitNs = answerDeadline != 0 ? answerDeadline - nowNs : 100'000;
        // What the PC wrote before it read these bytes is no answer to them.
        if (waitForPc(waitNs) && takeBytesFromPc() && allRead()) {
            return monotonicNs() - startNs;
        }
    }
}

bool ChipBench::takeBytesFromPc() {
    std::uint8_t buffer[4096];
    bool took = false;
    for (;;) {
        const ssize_t got = ::read(m_line.master(), buffer, sizeof buffer);
        if (got <= 0) {
            return took;
        }
        took = true;
        m_bytesFromPc += static_cast<std::uint64_t>(got);
        m_chip.usart().sendFromPc(buffer, static_cast<std::size_t>(got), m_chip.cycle());
    }
}

bool ChipBench::releaseBytesToPc() {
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
        return false;
    }
    const ssize_t written = ::write(m_line.master(), buffer, count);
    if (written <= 0) {
        return false;
    }
    m_bytesToPc += static_cast<std::uint64_t>(written);
    m_towardsPc.erase(m_towardsPc.begin(), m_towardsPc.begin() + written);
    return true;
}

}  // namespace chipbench
