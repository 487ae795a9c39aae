/*
 * On POSIX, a read notifier on the port's descriptor wakes the event loop when bytes arrive. The
 * cast in setEnabled holds because the constructor always stores a QSocketNotifier.
 */
#include "PortNotifier.h"

#include <QSocketNotifier>

namespace kelofw {

PortNotifier::PortNotifier(platform::WaitHandle port)
    : m_notifier(std::make_unique<QSocketNotifier>(static_cast<qintptr>(port.native()),
                                                   QSocketNotifier::Read)) {}

PortNotifier::~PortNotifier() = default;

void PortNotifier::setEnabled(bool on) {
    static_cast<QSocketNotifier*>(m_notifier.get())->setEnabled(on);
}

}  // namespace kelofw
