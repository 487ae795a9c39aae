/*
 * On Windows, an event notifier on the port's handle wakes the event loop when the handle is
 * signalled. The cast in setEnabled matches the type the constructor stores.
 */
#include "PortNotifier.h"

#include <QWinEventNotifier>

namespace kelofw {

PortNotifier::PortNotifier(platform::WaitHandle port)
    : m_notifier(std::make_unique<QWinEventNotifier>(reinterpret_cast<Qt::HANDLE>(port.native()))) {
}

PortNotifier::~PortNotifier() = default;

void PortNotifier::setEnabled(bool on) {
    static_cast<QWinEventNotifier*>(m_notifier.get())->setEnabled(on);
}

}  // namespace kelofw
