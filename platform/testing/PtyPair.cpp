#include "testing/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "MonotonicClock.h"

namespace platform::testing {

PtyPair::PtyPair() {
    char name[128] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        std::perror("openpty");
        std::abort();
    }
    m_slavePath = name;
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    hangUp();
    releaseSlave();
}

void PtyPair::send(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd pfd{m_master, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else {
            return;
        }
    }
}

std::vector<std::uint8_t> PtyPair::receive(std::size_t count, int timeoutMs) {
    std::vector<std::uint8_t> bytes;
    const std::uint64_t deadline = millisecondClock64() + static_cast<std::uint64_t>(timeoutMs);
    while (bytes.size() < count) {
        std::uint8_t buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
            continue;
        }
        const std::uint64_t now = millisecondClock64();
        if (now >= deadline || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            break;
        }
        pollfd pfd{m_master, POLLIN, 0};
        ::poll(&pfd, 1, static_cast<int>(deadline - now));
    }
    return bytes;
}

void PtyPair::hangUp() {
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

void PtyPair::releaseSlave() {
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
}

}  // namespace platform::testing
