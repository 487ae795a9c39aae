// Wakes the window's event loop when the serial port has bytes: a socket
// notifier on POSIX, a Windows event notifier on Windows (PortNotifier_posix.cpp,
// PortNotifier_win.cpp). It only wakes the loop; the reply wait reads the port.
#pragma once

#include <memory>

#include "WaitHandle.h"

class QObject;

namespace kelofw {

class PortNotifier {
public:
    explicit PortNotifier(platform::WaitHandle port);
    ~PortNotifier();
    PortNotifier(const PortNotifier&) = delete;
    PortNotifier& operator=(const PortNotifier&) = delete;

    void setEnabled(bool on);

private:
    std::unique_ptr<QObject> m_notifier;
};

}  // namespace kelofw
