#include "ExclusiveModeReset.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "PortHolder.h"

namespace platform {

ExclusiveModeReset::ExclusiveModeReset(std::string linePath, int heldLine)
    : m_linePath(std::move(linePath)), m_heldLine(heldLine) {
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_notify < 0 || ::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0 ||
        ::inotify_add_watch(m_notify, m_linePath.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        m_error = std::string("cannot watch ") + m_linePath + ": " + std::strerror(errno);
        return;
    }
    m_thread = std::thread([this] { watch(); });
}

ExclusiveModeReset::~ExclusiveModeReset() {
    if (m_thread.joinable()) {
        const char wake = 'x';
        (void)!::write(m_wakePipe[1], &wake, 1);
        m_thread.join();
    }
    for (int fd : {m_notify, m_wakePipe[0], m_wakePipe[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

int ExclusiveModeReset::resets() const {
    std::lock_guard lock(m_mutex);
    return m_resets;
}

bool ExclusiveModeReset::waitForResets(int count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_resetsChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return m_resets >= count; });
}

void ExclusiveModeReset::watch() {
    for (;;) {
        pollfd fds[2] = {{m_notify, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        // Several closes may come in one read; one look at the holders serves them all.
        alignas(inotify_event) char events[4096];
        bool closed = false;
        while (::read(m_notify, events, sizeof events) > 0) {
            closed = true;
        }
        if (closed) {
            onLineClosed();
        }
    }
}

void ExclusiveModeReset::onLineClosed() {
    // The kernel reports the close after the descriptor has left its process,
    // killed or not; only our own held descriptor may remain.
    int descriptors = 0;
    for (const PortHolder& holder : findPortHolders(m_linePath)) {
        descriptors += holder.descriptors;
    }
    if (descriptors > 1) {
        return;  // a client still has the line; its exclusive claim stands
    }
    if (::ioctl(m_heldLine, TIOCNXCL) != 0) {
        return;
    }
    std::lock_guard lock(m_mutex);
    ++m_resets;
    m_resetsChanged.notify_all();
}

}  // namespace platform
