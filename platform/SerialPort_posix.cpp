#include "SerialPort.h"

#include "PortHolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef __linux__
#include <linux/serial.h>
#endif

namespace platform {

namespace {

speed_t speedFor(unsigned baud) {
    switch (baud) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return B0;
    }
}

tcflag_t sizeFlag(int dataBits) {
    switch (dataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

bool isHangUp(int error) {
    return error == EIO || error == ENXIO || error == ENODEV;
}

}  // namespace

SerialPort::~SerialPort() {
    close();
}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_gone(std::exchange(other.m_gone, false)) {}

bool SerialPort::isOpen() const {
    return m_fd >= 0;
}

WaitHandle SerialPort::waitHandle() const {
    return m_fd >= 0 && !m_gone ? WaitHandle(m_fd) : WaitHandle();
}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_gone = std::exchange(other.m_gone, false);
    }
    return *this;
}

bool SerialPort::probe(const std::string& path) {
    return !probeTrouble(path);
}

PortTrouble SerialPort::probeTrouble(const std::string& path) {
    // Opening a terminal raises DTR, which resets boards wired for it: look, do
    // not touch.
    return checkPortAccess(path);
}

SerialResult SerialPort::open(const std::string& path) {
    close();
    m_openTrouble = {};
    const auto refused = [this, &path](int error) {
        m_openTrouble = troubleForOpenError(error, path);
        return SerialResult{SerialStatus::Failed, 0,
                            m_openTrouble.kind == PortTroubleKind::Busy
                                ? "the port is in use by another program"
                                : std::strerror(error)};
    };
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return refused(errno);
    }
    // The lock keeps out a second user even where TIOCEXCL does not (root).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return refused(error);
    }
    if (::isatty(fd) && ::ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        ::close(fd);
        return refused(error);
    }
    m_fd = fd;
    m_gone = false;
    return {};
}

SerialResult SerialPort::configure(const LineSettings& settings) {
    if (m_fd < 0) {
        return notOpen();
    }
    const speed_t speed = speedFor(settings.baud);
    if (speed == B0) {
        return {SerialStatus::Failed, 0, "unsupported baud rate"};
    }
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) {
        return failure(errno);
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= sizeFlag(settings.dataBits) | CREAD | CLOCAL;
    if (settings.parity != Parity::None) {
        tio.c_cflag |= PARENB;
        if (settings.parity == Parity::Odd) {
            tio.c_cflag |= PARODD;
        }
    }
    if (settings.stopBits == 2) {
        tio.c_cflag |= CSTOPB;
    }
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With O_NONBLOCK, VMIN 1 makes an empty queue read as EAGAIN, so that a read
    // of 0 bytes can only mean a hang-up (VMIN 0 would read 0 for both).
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
        ::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        return failure(errno);
    }
    // Drivers without modem lines (pseudo-terminals) refuse these; that is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(m_fd, TIOCMBIS, &lines);
#ifdef __linux__
    // USB adapters that default to a 16 ms latency timer answer a byte exchange
    // many times faster with this.
    serial_struct serial{};
    if (::ioctl(m_fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        (void)::ioctl(m_fd, TIOCSSERIAL, &serial);
    }
#endif
    return {};
}

void SerialPort::close() {
    if (m_fd >= 0) {
        // Exclusive mode belongs to the terminal, not to this descriptor: clear it,
        // or a line kept open elsewhere (a simulator) refuses every later open.
        if (::isatty(m_fd)) {
            (void)::ioctl(m_fd, TIOCNXCL);
        }
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
    m_gone = false;
}

void SerialPort::expectBytes(std::size_t) {
    // poll() wakes once for what arrived together; nothing to ask in advance.
}

SerialResult SerialPort::read(std::uint8_t* buffer, std::size_t max) {
    if (auto refused = unusable()) {
        return *refused;
    }
    if (max == 0) {
        return {};
    }
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, max);
        if (n > 0) {
            return {SerialStatus::Ok, static_cast<std::size_t>(n), {}};
        }
        if (n == 0) {
            // A terminal in non-blocking raw mode reads 0 only after a hang-up.
            m_gone = true;
            return gone();
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return {SerialStatus::NoData, 0, {}};
        }
        return failure(errno);
    }
}

SerialResult SerialPort::write(const std::uint8_t* data, std::size_t size) {
    if (auto refused = unusable()) {
        return *refused;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Without flow control the queue drains at the line rate; a queue that
            // takes no byte for a whole second is stuck, and the caller must hear so.
            pollfd pfd{m_fd, POLLOUT, 0};
            const int ready = ::poll(&pfd, 1, 1000);
            if (ready < 0 && errno != EINTR) {
                SerialResult result = failure(errno);
                result.bytes = done;
                return result;
            }
            if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR))) {
                m_gone = true;
                SerialResult result = gone();
                result.bytes = done;
                return result;
            }
            if (ready == 0) {
                return {SerialStatus::Failed, done, "the port takes no more bytes"};
            }
            continue;
        }
        SerialResult result = failure(n < 0 ? errno : EIO);
        result.bytes = done;
        return result;
    }
    return {SerialStatus::Ok, done, {}};
}

SerialResult SerialPort::purgeInput() {
    if (auto refused = unusable()) {
        return *refused;
    }
    return ::tcflush(m_fd, TCIFLUSH) == 0 ? SerialResult{} : failure(errno);
}

SerialResult SerialPort::purgeOutput() {
    if (auto refused = unusable()) {
        return *refused;
    }
    return ::tcflush(m_fd, TCOFLUSH) == 0 ? SerialResult{} : failure(errno);
}

SerialResult SerialPort::setBreak(bool on) {
    if (auto refused = unusable()) {
        return *refused;
    }
    return ::ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) == 0 ? SerialResult{} : failure(errno);
}

SerialResult SerialPort::waitReadable(int timeoutMs) {
    if (auto refused = unusable()) {
        return *refused;
    }
    pollfd pfd{m_fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready < 0) {
        return errno == EINTR ? SerialResult{SerialStatus::NoData, 0, {}} : failure(errno);
    }
    if (ready == 0) {
        return {SerialStatus::NoData, 0, {}};
    }
    if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        // Bytes that came before the hang-up are still handed out first.
        int waiting = 0;
        if (::ioctl(m_fd, FIONREAD, &waiting) == 0 && waiting > 0) {
            return {};
        }
        m_gone = true;
        return gone();
    }
    return pfd.revents & POLLIN ? SerialResult{} : SerialResult{SerialStatus::NoData, 0, {}};
}

SerialResult SerialPort::failure(int error) {
    if (isHangUp(error)) {
        m_gone = true;
        return {SerialStatus::Gone, 0, std::strerror(error)};
    }
    return {SerialStatus::Failed, 0, std::strerror(error)};
}

SerialResult SerialPort::notOpen() const {
    return {SerialStatus::Failed, 0, "the port is not open"};
}

SerialResult SerialPort::gone() const {
    return {SerialStatus::Gone, 0, "the device has gone"};
}

std::optional<SerialResult> SerialPort::unusable() const {
    if (m_fd < 0) {
        return notOpen();
    }
    if (m_gone) {
        return gone();
    }
    return std::nullopt;
}

}  // namespace platform
