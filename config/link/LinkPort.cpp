#include "LinkPort.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

#include "MonotonicClock.h"
#include "PortRegistry.h"

namespace devicelink {

LinkPort::LinkPort(std::string registryPath) : m_registryPath(std::move(registryPath)) {}

bool LinkPort::open(int portNumber) {
    m_serial.close();
    m_devicePath.clear();
    m_openFailure.clear();
    m_handle = Handle::Failed;
    const std::string name = platform::comName(portNumber);
    // Only one digit fits the device name, so 0 and 10 and above name no port.
    if (portNumber < 1 || portNumber > 9) {
        m_openFailure = name + ": only COM1 to COM9 can be used";
        return false;
    }
    // Read the registry afresh: a port may have been numbered since the last attempt.
    platform::PortRegistry registry(m_registryPath);
    registry.refresh();
    const auto path = registry.pathOf(portNumber);
    if (!path) {
        m_openFailure = name + ": no such device";
        return false;
    }
    m_devicePath = *path;
    if (const auto opened = m_serial.open(*path); !opened.ok()) {
        const std::string cause = platform::troubleCause(m_serial.openTrouble());
        m_openFailure = name + ": " + (cause.empty() ? opened.error : cause);
        return false;
    }
    m_handle = Handle::Open;
    return true;
}

bool LinkPort::configure() {
    const platform::LineSettings settings{kBaud, 8, platform::Parity::None, 2};
    if (m_serial.configure(settings).ok()) {
        return true;
    }
    // Keeping the line would lock ourselves out of the next opening attempt.
    close();
    return false;
}

void LinkPort::close() {
    m_serial.close();
    m_handle = Handle::None;
}

int LinkPort::readByte() {
    std::uint8_t byte = 0;
    const auto result = m_serial.read(&byte, 1);
    return result.ok() && result.bytes == 1 ? byte : kNoData;
}

bool LinkPort::writeByte(int value) {
    const auto byte = static_cast<std::uint8_t>(value & 0xFF);
    const auto result = m_serial.write(&byte, 1);
    return result.ok() && result.bytes == 1;
}

void LinkPort::writeFrame(const Frame& frame) {
    for (const int value : frame) {
        if (!writeByte(value)) {
            return;
        }
    }
}

bool LinkPort::purgeTransmit() {
    return m_serial.purgeOutput().ok();
}

bool LinkPort::purgeReceive() {
    return m_serial.purgeInput().ok();
}

void LinkPort::sendBreak() {
    // The clock counts whole milliseconds, so a difference of 6 may mean just
    // over 5 have passed; waiting for one more guarantees the full 6.
    const std::uint32_t start = platform::millisecondClock();
    (void)m_serial.setBreak(true);
    while (platform::millisecondClock() - start <= static_cast<std::uint32_t>(kBreakMilliseconds)) {
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    (void)m_serial.setBreak(false);
}

}  // namespace devicelink
