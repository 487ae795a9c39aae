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

// A sleeping thread wakes some tens of microseconds late, which at 520 us a byte
// would make the line look slower than it is: sleep to just short of the moment
// and spin the rest. Only paced runs (benchmarks) come here.
void sleepUntilNs(std::int64_t deadline) {
    constexpr std::int64_t kSpinNs = 120'000;
    const std::int64_t wake = deadline - kSpinNs;
    if (wake > nowNs()) {
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(wake / 1'000'000'000);
        ts.tv_nsec = static_cast<long>(wake % 1'000'000'000);
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
    while (nowNs() < deadline) {
    }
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

void BootSimulator::serve() {
    // Paced replies must leave on time: ask the kernel not to batch our wake-ups.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    m_inboundFree = m_outboundFree = nowNs();
    for (;;) {
        pollfd fds[2] = {{master(), POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        std::uint8_t buffer[256];
        const ssize_t n = ::read(master(), buffer, sizeof buffer);
        if (n > 0) {
            handle(buffer, static_cast<std::size_t>(n));
            if (m_hungUp.load()) {
                return;
            }
        } else if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
            return;
        }
    }
}

void BootSimulator::handle(const std::uint8_t* bytes, std::size_t count) {
    const auto byteNs = static_cast<std::int64_t>(1e9 * byteSeconds());
    const std::int64_t readAt = nowNs();
    for (std::size_t i = 0; i < count; ++i) {
        // A byte reaches the board only once its last bit has crossed the line.
        m_inboundFree = std::max(m_inboundFree, readAt) + byteNs;
        m_lineBytes.fetch_add(1);
        BootProtocol::Step step;
        {
            std::lock_guard lock(m_mutex);
            step = m_protocol.feed(bytes[i]);
            if (m_protocol.silenced()) {
                m_finishedChanged.notify_all();
            }
        }
        if (step.hangUp) {
            hangUp();
            m_hungUp.store(true);
            return;
        }
        if (!step.complete) {
            continue;
        }
        sendReply(step.reply);
    }
}

void BootSimulator::sendReply(const Bytes& reply) {
    if (reply.empty()) {
        return;
    }
    if (!m_options.paced) {
        writeAll(reply.data(), reply.size());
        return;
    }
    // Each reply byte leaves when its last bit would have crossed the line,
    // reckoned from when the command was complete, not from when this thread
    // happened to wake: a late wake-up must not push back the bytes after it.
    const auto byteNs = static_cast<std::int64_t>(1e9 * byteSeconds());
    for (const std::uint8_t byte : reply) {
        m_outboundFree = std::max(m_outboundFree, m_inboundFree) + byteNs;
        sleepUntilNs(m_outboundFree);
        writeAll(&byte, 1);
    }
}

void BootSimulator::writeAll(const std::uint8_t* data, std::size_t size) {
    m_lineBytes.fetch_add(size);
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
    return m_protocol.silenced();
}

bool BootSimulator::waitUntilSilenced(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_finishedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return m_protocol.silenced() || m_finished || !m_running;
    }) && m_protocol.silenced();
}

}  // namespace bootsim
