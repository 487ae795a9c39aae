/*
 * Drives the master side of a PseudoTerminal for tests: send loops over partial writes, receive
 * gathers bytes against a millisecond deadline, and hangUp and releaseSlave close either end to
 * bring about a hang-up.
 */
#include "testing/PtyPair.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "MonotonicClock.h"

namespace platform::testing {

PtyPair::PtyPair() {
    // Without a line no test can run, so the run stops here with the reason instead of failing
    // later.
    if (!m_line.ok()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", m_line.error().c_str());
        std::abort();
    }
}

void PtyPair::send(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(masterFd(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd pfd{masterFd(), POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else {
            return;
        }
    }
}

std::vector<std::uint8_t> PtyPair::receive(std::size_t count, int timeoutMs) {
    std::vector<std::uint8_t> bytes;
    const std::uint64_t deadline =
        millisecondClockWithoutWrap() + static_cast<std::uint64_t>(timeoutMs);
    // Each read takes up to 256 bytes, so the result can exceed count: with count 4 and 10 bytes
    // queued, one read returns all 10.
    while (bytes.size() < count) {
        std::uint8_t buffer[256];
        const ssize_t n = ::read(masterFd(), buffer, sizeof buffer);
        if (n > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
            continue;
        }
        const std::uint64_t now = millisecondClockWithoutWrap();
        // A read of 0 bytes is not taken as an error, so the loop keeps waiting until the
        // deadline.
        if (now >= deadline || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            break;
        }
        pollfd pfd{masterFd(), POLLIN, 0};
        ::poll(&pfd, 1, static_cast<int>(deadline - now));
    }
    return bytes;
}

void PtyPair::hangUp() {
    m_line.closeMaster();
}

void PtyPair::releaseSlave() {
    m_line.releaseLine();
}

}  // namespace platform::testing
