#include "BootSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace bootsim {

namespace {

std::int64_t nowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

BootSimulator::BootSimulator(BootSimOptions options)
    : m_options(std::move(options)), m_protocol(m_options.board, m_options.faults) {}

BootSimulator::~BootSimulator() {
    stop();
}

bool BootSimulator::start() {
    {
        std::lock_guard lock(m_mutex);
        if (m_running) {
            m_error = "the simulator is already running";
            return false;
        }
        m_finished = false;
    }
    m_line.emplace();
    if (!m_line->ok()) {
        m_error = "cannot create a pseudo-terminal: " + m_line->error();
        m_line.reset();
        return false;
    }
    m_slavePath = m_line->linePath();
    // A client killed while it held the line must not lock out the next one.
    // Without the watch (no inotify) the simulator still serves; only that
    // recovery is lost, so its failure is not fatal.
    (void)m_line->resetExclusiveModeAfterClients();
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error = std::string("cannot create a pipe: ") + std::strerror(errno);
        stop();
        return false;
    }
    if (!m_options.commandLogFile.empty() && m_commandLog == nullptr) {
        m_commandLog = std::fopen(m_options.commandLogFile.c_str(), "a");
        if (m_commandLog == nullptr) {
            m_error = "cannot write " + m_options.commandLogFile + ": " + std::strerror(errno);
            stop();
            return false;
        }
    }
    if (m_options.com > 0 && !m_lease.take(m_options.com, m_slavePath, m_options.registryIni)) {
        m_error = m_lease.error();
        stop();
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_running = true;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void BootSimulator::stop() {
    if (m_thread.joinable()) {
        const char wake = 'x';
        (void)!::write(m_wakePipe[1], &wake, 1);
        m_thread.join();
    }
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_finishedChanged.notify_all();
    }
    m_lease.giveBack();
    hangUp();
    if (m_commandLog != nullptr) {
        std::fclose(m_commandLog);
        m_commandLog = nullptr;
    }
    for (int& fd : m_wakePipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

void BootSimulator::hangUp() {
    std::lock_guard lock(m_mutex);
    if (m_line) {
        m_line->closeMaster();
        m_line->releaseLine();
    }
}

void BootSimulator::waitUntilFinished() {
    std::unique_lock lock(m_mutex);
    m_finishedChanged.wait(lock, [this] { return m_finished || !m_running; });
}

void BootSimulator::run() {
    serve();
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_finishedChanged.notify_all();
}

namespace {

constexpr std::size_t kReceiverBytes = 3;  // two-byte FIFO and the shift register
constexpr std::int64_t kPageWriteNs = 4'500'000;
constexpr std::int64_t kEraseNsPerPage = 9'000'000;
constexpr std::int64_t kErasedPages = 112;  // the application area, 14336 bytes
// A sleeping thread wakes some tens of microseconds late, which at 520 us a byte
// would make the line look slower than it is: sleep to just short of a delivery
// and spin the rest.
constexpr std::int64_t kSpinNs = 120'000;

std::int64_t busyNsFor(char command) {
    switch (command) {
        case 'm':
            return kPageWriteNs;
        case 'e':
            return kEraseNsPerPage * kErasedPages;
        default:
            return 0;
    }
}

}  // namespace

void BootSimulator::serve() {
    // Paced replies must leave on time: ask the kernel not to batch our wake-ups.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    m_start = m_inboundFree = m_outboundFree = m_boardFree = m_txStart = nowNs();
    m_lastDelivered = 0;
    m_deliveries.clear();  // what an earlier run still had to say is gone with its line
    m_unread.clear();
    m_pending.store(0);
    for (;;) {
        if (!deliverDue()) {
            return;
        }
        pollfd fds[2] = {{master(), POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        timespec timeout{};
        const timespec* wait = nullptr;  // none: until something comes
        if (!m_deliveries.empty()) {
            const std::int64_t left =
                std::max<std::int64_t>(0, m_deliveries.front().at - kSpinNs - nowNs());
            timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
            wait = &timeout;
        }
        if (::ppoll(fds, 2, wait, nullptr) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        std::uint8_t buffer[256];
        ssize_t n = 0;
        {
            // Read and counted under the lock, so that silenced() never finds the
            // uploader's bytes neither on the line nor counted.
            std::lock_guard lock(m_mutex);
            n = ::read(master(), buffer, sizeof buffer);
            m_unfed = n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        if (n > 0) {
            if (isPaced()) {
                handlePaced(buffer, static_cast<std::size_t>(n), nowNs());
            } else {
                handle(buffer, static_cast<std::size_t>(n));
            }
            {
                std::lock_guard lock(m_mutex);
                m_unfed = 0;  // also the bytes lost or left after a hang-up
            }
            if (m_hungUp.load()) {
                return;
            }
        } else if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
            return;
        }
    }
}

// Unpaced: every reply goes out at once.
void BootSimulator::handle(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        m_lineBytes.fetch_add(1);
        m_inboundBytes.fetch_add(1);
        BootProtocol::Step step;
        {
            std::lock_guard lock(m_mutex);
            step = m_protocol.feed(bytes[i]);
            --m_unfed;
            if (step.complete) {
                logCommand();
            }
            if (m_protocol.silenced()) {
                m_finishedChanged.notify_all();
            }
        }
        if (step.hangUp) {
            hangUp();
            m_hungUp.store(true);
            return;
        }
        if (!step.reply.empty()) {
            m_lineBytes.fetch_add(step.reply.size());
            writeAll(step.reply.data(), step.reply.size());
        }
    }
}

std::int64_t BootSimulator::nextLatencyTick(std::int64_t at) const {
    if (m_options.latencyMs <= 0) {
        return at;
    }
    const auto period = static_cast<std::int64_t>(m_options.latencyMs * 1e6);
    const std::int64_t ticks = (at - m_start + period - 1) / period;
    return m_start + ticks * period;
}

// Paced: works out when each byte reaches the board, whether the board's
// receiver has room for it, when the board takes it and when each reply byte
// reaches the uploader, and queues the replies for then.
void BootSimulator::handlePaced(const std::uint8_t* bytes, std::size_t count, std::int64_t readAt) {
    const auto byteNs = static_cast<std::int64_t>(1e9 * byteSeconds());
    // Bytes towards the board go out at once: a USB adapter passes what the PC
    // writes on as it comes, and only holds the board's bytes for its tick.
    std::int64_t sentAt = readAt;
    if (m_options.hardware && m_lastDelivered > 0 && readAt - m_lastDelivered < byteNs) {
        // A sender that answers what it just received does so within moments on
        // a real line; here the scheduler adds its own delay. Take it as having
        // sent at once, so that the board sees the tightest timing any sender
        // could give it.
        sentAt = m_lastDelivered;
    }
    for (std::size_t i = 0; i < count; ++i) {
        m_lineBytes.fetch_add(1);
        m_inboundBytes.fetch_add(1);
        // A byte reaches the board only once its last bit has crossed the line.
        m_inboundFree = std::max(m_inboundFree, sentAt) + byteNs;
        std::int64_t takenAt = m_inboundFree;
        if (!receive(m_inboundFree - byteNs, m_inboundFree, takenAt)) {
            continue;  // lost: the board goes on as if it had never been sent
        }
        BootProtocol::Step step;
        char command = 0;
        {
            std::lock_guard lock(m_mutex);
            step = m_protocol.feed(bytes[i]);
            --m_unfed;
            if (step.complete) {
                logCommand();
            }
            command = m_protocol.lastCommand();
            if (m_protocol.silenced()) {
                m_finishedChanged.notify_all();
            }
        }
        if (step.hangUp) {
            // The line dies once what the board has answered so far is through.
            const std::int64_t at =
                m_deliveries.empty() ? takenAt : std::max(takenAt, m_deliveries.back().at);
            m_deliveries.push_back({at, 0, true});
            m_pending.fetch_add(1);
            return;
        }
        if (!step.complete) {
            continue;
        }
        if (m_options.hardware) {
            const std::int64_t busy = busyNsFor(command);
            m_boardFree = takenAt + busy;
            m_busyNs.fetch_add(busy);
        }
        schedule(step.reply, m_options.hardware ? m_boardFree : m_inboundFree);
    }
}

// The board's receiver: true when the byte whose start bit comes at `startBit`
// and whose last bit at `arrival` finds room, with `takenAt` set to when the
// board's program takes it. The byte is lost when its start bit finds three
// bytes unread; a byte the program takes at that very moment still counts, as
// the race on the chip goes either way.
bool BootSimulator::receive(std::int64_t startBit, std::int64_t arrival, std::int64_t& takenAt) {
    takenAt = arrival;
    if (!m_options.hardware) {
        return true;
    }
    while (!m_unread.empty() && m_unread.front() < startBit) {
        m_unread.pop_front();
    }
    if (m_unread.size() >= kReceiverBytes) {
        m_overruns.fetch_add(1);
        return false;
    }
    takenAt = std::max(arrival, m_boardFree);
    m_unread.push_back(takenAt);
    m_boardFree = takenAt;
    return true;
}

void BootSimulator::schedule(const Bytes& reply, std::int64_t from) {
    const auto byteNs = static_cast<std::int64_t>(1e9 * byteSeconds());
    for (const std::uint8_t byte : reply) {
        if (m_options.hardware) {
            // The byte goes into the data register once the byte before it has
            // moved on into the shift register; until then the board's program
            // waits and reads nothing.
            const std::int64_t written = std::max(m_boardFree, m_txStart);
            m_txStart = std::max(written, m_outboundFree);
            m_outboundFree = m_txStart + byteNs;
            m_boardFree = written;
        } else {
            m_outboundFree = std::max(m_outboundFree, from) + byteNs;
        }
        m_deliveries.push_back({nextLatencyTick(m_outboundFree), byte, false});
        m_pending.fetch_add(1);
    }
}

// Writes every queued byte whose time has come, in one burst. False once the
// line has hung up.
bool BootSimulator::deliverDue() {
    if (m_deliveries.empty()) {
        return true;
    }
    const std::int64_t due = m_deliveries.front().at;
    if (due - nowNs() > kSpinNs) {
        return true;
    }
    while (nowNs() < due) {
    }
    std::uint8_t burst[256];
    std::size_t size = 0;
    bool hangUpNow = false;
    while (!m_deliveries.empty() && m_deliveries.front().at <= due && size < sizeof burst) {
        const Delivery delivery = m_deliveries.front();
        m_deliveries.pop_front();
        if (delivery.hangUp) {
            hangUpNow = true;
            break;
        }
        burst[size++] = delivery.byte;
    }
    m_lineBytes.fetch_add(size);
    writeAll(burst, size);
    m_lastDelivered = due;
    m_pending.fetch_sub(size + (hangUpNow ? 1 : 0));
    if (hangUpNow) {
        hangUp();
        m_hungUp.store(true);
        return false;
    }
    return true;
}

void BootSimulator::logCommand() {
    if (m_commandLog == nullptr) {
        return;
    }
    std::string line(1, m_protocol.lastCommand());
    for (const std::uint8_t byte : m_protocol.lastArguments()) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        line += hex;
    }
    line += '\n';
    std::fputs(line.c_str(), m_commandLog);
    std::fflush(m_commandLog);
}

void BootSimulator::writeAll(const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(master(), data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // Nobody reads the line: give it a moment, as a UART's buffer would.
            pollfd pfd{master(), POLLOUT, 0};
            if (::poll(&pfd, 1, 1000) <= 0) {
                return;
            }
        } else {
            return;
        }
    }
}

std::array<std::uint8_t, kFlashSize> BootSimulator::flash() const {
    std::lock_guard lock(m_mutex);
    return m_protocol.flash();
}

std::uint8_t BootSimulator::lockByte() const {
    std::lock_guard lock(m_mutex);
    return m_protocol.lockByte();
}

bool BootSimulator::lockWritten() const {
    std::lock_guard lock(m_mutex);
    return m_protocol.lockWritten();
}

std::vector<int> BootSimulator::programmedPages() const {
    std::lock_guard lock(m_mutex);
    return m_protocol.programmedPages();
}

std::string BootSimulator::commandLog() const {
    std::lock_guard lock(m_mutex);
    return m_protocol.commandLog();
}

int BootSimulator::count(char command) const {
    std::lock_guard lock(m_mutex);
    return m_protocol.count(command);
}

bool BootSimulator::silenced() const {
    std::lock_guard lock(m_mutex);
    if (!m_protocol.silenced() || m_pending.load() != 0 || m_unfed != 0) {
        return false;
    }
    // Bytes the uploader has sent and this thread has not read yet will wake it.
    pollfd input{master(), POLLIN, 0};
    return ::poll(&input, 1, 0) == 0;
}

bool BootSimulator::waitUntilSilenced(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_finishedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return m_protocol.silenced() || m_finished || !m_running;
    }) && m_protocol.silenced();
}

}  // namespace bootsim
