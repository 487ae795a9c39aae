#include "QtTickSource.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace kelofw {

QtTickSource::QtTickSource() = default;
QtTickSource::~QtTickSource() = default;

int QtTickSource::waitForDataOrTick(int fd) {
    if (fd != m_fd) {
        m_notifier.reset();
        if (fd >= 0) {
            m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        }
        m_fd = fd;
    }
    if (m_notifier) {
        m_notifier->setEnabled(true);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Between waits the descriptor may be closed: a notifier left watching it
    // would wake the event loop for nothing.
    if (m_notifier) {
        m_notifier->setEnabled(false);
    }
    return 0;
}

}  // namespace kelofw
