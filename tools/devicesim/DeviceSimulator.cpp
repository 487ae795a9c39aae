/*
 * Serves one DeviceModel on a pseudo-terminal from a worker thread. run() polls the line and a
 * wake pipe, handleBytes builds 12-byte requests from the byte stream and drops fragments after a
 * silent gap, and handleRequest gets the model's answer and writes it back. Methods called from
 * other threads share m_received, the discard count and the hang-up flags with the worker under
 * m_mutex, and wait on m_changed for them to change. A byte on the wake pipe makes the worker's
 * poll return, so it sees stop and hang-up requests.
 */
#include "DeviceSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "MonotonicClock.h"
#include "PortLease.h"

namespace devicesim {

namespace {

// How long a blocked write waits for the line to take more bytes before the rest of the answer is
// dropped.
constexpr int kWriteWaitMs = 100;

long long nowMs() {
    return static_cast<long long>(platform::millisecondClockWithoutWrap());
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

DeviceSimulator::DeviceSimulator() : DeviceSimulator(Options{}) {}

DeviceSimulator::DeviceSimulator(Options options)
    : m_options(std::move(options)), m_model(m_options.worldClock) {
    if (!m_line.ok()) {
        m_error = "no pseudo-terminal: " + m_line.error();
        return;
    }
    // The non-blocking read end lets the drain loop in run stop when the pipe is empty instead of
    // blocking.
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error = std::string("no pipe: ") + std::strerror(errno);
        return;
    }
    // A client killed while it held the line must not lock out the next one;
    // without the watch (no inotify) the simulator still serves.
    (void)m_line.resetExclusiveModeAfterClients();
    if (m_options.seedLog) {
        // Seeds from the model's own clock, so the ten days end at the device's current time.
        m_model.seedLog(m_model.clock());
    }
    // Started last, so the worker never sees a partly built simulator.
    m_thread = std::thread([this] { run(); });
}

DeviceSimulator::~DeviceSimulator() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so the worker's check at the top of its loop sees it; wake() then
        // interrupts a poll that may wait without limit.
        m_stop = true;
    }
    if (m_thread.joinable()) {
        wake();
        m_thread.join();
    }
    closeFd(m_wakePipe[0]);
    closeFd(m_wakePipe[1]);
    // Gives back the COM registration only after the worker no longer uses the line.
    m_lease.giveBack();
}

bool DeviceSimulator::registerAs(int number, const std::string& iniPath) {
    if (!ok()) {
        return false;
    }
    return m_lease.take(number, m_line.linePath(), iniPath);
}

std::vector<Request> DeviceSimulator::receivedRequests() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::size_t DeviceSimulator::requestCount() const {
    std::lock_guard lock(m_mutex);
    return m_received.size();
}

bool DeviceSimulator::waitForRequests(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    // Returns false if the time runs out before count requests have arrived; it returns at once
    // when enough are already counted.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= count; });
}

std::size_t DeviceSimulator::lastAnswerSize() const {
    std::lock_guard lock(m_mutex);
    return m_lastAnswerSize;
}

bool DeviceSimulator::waitForDiscards(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_discarded >= count; });
}

void DeviceSimulator::hangUp() {
    // Nothing to do when the worker never started or the line is already down.
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable() || m_hungUp) {
        return;
    }
    m_hangUpWanted = true;
    // The mutex is free during the wake and inside wait_for, so the worker can take it to set
    // m_hungUp; after five seconds this returns whether or not the line went down.
    lock.unlock();
    wake();
    lock.lock();
    m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_hungUp; });
}

bool DeviceSimulator::hungUp() const {
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

void DeviceSimulator::wake() {
    const char byte = 1;
    (void)!::write(m_wakePipe[1], &byte, 1);
}

void DeviceSimulator::run() {
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                return;
            }
        }
        bool dropWanted = false;
        {
            std::lock_guard lock(m_mutex);
            dropWanted = m_hangUpWanted && !m_hungUp;
        }
        if (dropWanted) {
            dropLine();
        }

        int timeout = -1;
        // With part of a frame pending, poll waits only until the gap runs out: with a 50 ms gap
        // and the last byte 20 ms ago it waits 30 ms. With nothing pending it waits without limit.
        if (!m_partial.empty()) {
            timeout = static_cast<int>(
                std::max<long long>(0, m_options.gapMilliseconds - (nowMs() - m_lastByteAt)));
        }
        pollfd fds[2] = {{m_wakePipe[0], POLLIN, 0}, {m_line.master(), POLLIN, 0}};
        // After dropLine the master is closed, so only the wake pipe is watched.
        const nfds_t count = m_line.master() >= 0 ? 2 : 1;
        // A poll error other than an interrupted call ends the worker thread.
        if (::poll(fds, count, timeout) < 0 && errno != EINTR) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Drains every wake byte at once, so several wake() calls cause only one extra pass.
            while (::read(m_wakePipe[0], drain, sizeof drain) > 0) {
            }
        }
        if (count == 2 && (fds[1].revents & POLLIN)) {
            std::uint8_t buffer[256];
            const ssize_t n = ::read(m_line.master(), buffer, sizeof buffer);
            if (n > 0) {
                handleBytes(buffer, static_cast<std::size_t>(n));
            }
        }
        // Discards a fragment whose gap has run out even when no further bytes arrive.
        if (!m_partial.empty() && nowMs() - m_lastByteAt >= m_options.gapMilliseconds) {
            m_partial.clear();
            std::lock_guard lock(m_mutex);
            ++m_discarded;
            m_changed.notify_all();
        }
    }
}

void DeviceSimulator::handleBytes(const std::uint8_t* bytes, std::size_t count) {
    const long long now = nowMs();
    for (std::size_t i = 0; i < count; ++i) {
        // All bytes of one read share the same time, so the gap is measured only between reads,
        // never inside one.
        if (!m_partial.empty() && now - m_lastByteAt >= m_options.gapMilliseconds) {
            // A new request after a gap: what came before was a stray fragment.
            m_partial.clear();
            std::lock_guard lock(m_mutex);
            ++m_discarded;
            m_changed.notify_all();
        }
        m_partial.push_back(bytes[i]);
        m_lastByteAt = now;
        // Five stray bytes, a gap, then twelve more: the five count as one discard and the twelve
        // form the request.
        if (m_partial.size() == kFrameSize) {
            Request request;
            std::copy(m_partial.begin(), m_partial.end(), request.begin());
            m_partial.clear();
            handleRequest(request);
        }
    }
}

void DeviceSimulator::handleRequest(const Request& request) {
    Answer answer;
    {
        std::lock_guard lock(m_mutex);
        answer = m_model.answer(request);
    }
    if (answer.hangUp) {
        // On a hang-up answer the line goes down before the request is counted, so the write loop
        // finds no master and sends nothing.
        dropLine();
    }
    // Counted before the answer goes out, so that whoever has the answer in
    // hand also finds the request counted.
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back(request);
        m_lastAnswerSize = answer.bytes.size();
        m_changed.notify_all();
    }
    std::size_t done = 0;
    // A closed master ends the loop; after a partial write the loop goes on from where it stopped.
    while (done < answer.bytes.size() && m_line.master() >= 0) {
        const ssize_t n =
            ::write(m_line.master(), answer.bytes.data() + done, answer.bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{m_line.master(), POLLOUT, 0};
            if (::poll(&out, 1, kWriteWaitMs) > 0) {
                continue;
            }
        }
        break;  // nobody reads the line: the rest is lost, as on a real wire
    }
    if (m_options.onRequest) {
        // Called on the worker thread after the answer is written, without m_mutex held.
        m_options.onRequest(request, answer.bytes.size());
    }
}

void DeviceSimulator::dropLine() {
    // The master is closed first, so run's next poll watches only the wake pipe.
    m_line.closeMaster();
    m_line.releaseLine();
    m_partial.clear();
    std::lock_guard lock(m_mutex);
    m_hungUp = true;
    m_changed.notify_all();
}

}  // namespace devicesim
