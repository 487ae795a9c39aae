#include "QtTickSource.h"

#include <QCoreApplication>

#include "PortNotifier.h"

namespace kelofw {

QtTickSource::QtTickSource() = default;
QtTickSource::~QtTickSource() = default;

int QtTickSource::waitForDataOrTick(platform::WaitHandle port) {
    if (port != m_port) {
        m_notifier.reset();
        if (port.valid()) {
            m_notifier = std::make_unique<PortNotifier>(port);
        }
        m_port = port;
    }
    if (m_notifier) {
        m_notifier->setEnabled(true);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Between waits the port may be closed: a notifier left watching it
    // would wake the event loop for nothing.
    if (m_notifier) {
        m_notifier->setEnabled(false);
    }
    return 0;
}

}  // namespace kelofw
