#include "UploaderPort.h"

namespace kelofw {

UploaderPort::UploaderPort(platform::PortRegistry& registry) : m_registry(registry) {}

bool UploaderPort::portExists(int n) {
    m_registry.refresh();
    const auto port = m_registry.find(n);
    return port && platform::SerialPort::probe(port->path);
}

void UploaderPort::refreshRegistry() {
    m_registry.refresh();
}

std::optional<platform::PortTrouble> UploaderPort::presentPort(int n) {
    const auto port = m_registry.find(n);
    if (!port) {
        return std::nullopt;
    }
    return platform::SerialPort::probeTrouble(port->path);
}

std::optional<std::string> UploaderPort::describe(int n) {
    const auto port = m_registry.find(n);
    if (!port) {
        return std::nullopt;
    }
    return port->description;
}

void UploaderPort::openPort(int n, unsigned baud) {
    m_port.close();
    m_openFailure.clear();
    m_registry.refresh();
    const auto port = m_registry.find(n);
    if (!port) {
        m_openFailure = platform::noPortLine(platform::comName(n), openablePorts());
        return;
    }
    if (const auto opened = m_port.open(port->path); !opened.ok()) {
        platform::PortTrouble trouble = m_port.openTrouble();
        if (!trouble) {
            trouble.kind = platform::PortTroubleKind::Other;
            trouble.systemText = opened.error;
        }
        m_openFailure = platform::troubleLine(platform::comName(n), port->path, trouble);
        return;
    }
    if (const auto configured = m_port.configure({baud, 8, platform::Parity::None, 1});
        !configured.ok()) {
        m_port.close();  // a line at the wrong settings would only bring garbage
        m_openFailure = platform::comName(n) + " (" + port->path + ") cannot be set to " +
                        std::to_string(baud) + " baud: " + configured.error;
        return;
    }
    // A freshly opened port holds no old bytes. Where the line stayed open
    // elsewhere (a simulator, a second program), an answer that came after an
    // earlier use had ended still waits in it and would be read as the first reply.
    (void)m_port.purgeInput();
}

void UploaderPort::writeBytes(const Bytes& s) {
    if (m_port.isOpen() && !s.empty()) {
        (void)m_port.write(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
}

Bytes UploaderPort::readBytes() {
    std::uint8_t buffer[kReadChunk];
    const auto result = m_port.read(buffer, sizeof buffer);
    if (!result.ok()) {
        return {};
    }
    return Bytes(reinterpret_cast<const char*>(buffer), result.bytes);
}

void UploaderPort::closePort() {
    m_port.close();
}

std::string UploaderPort::openablePorts() const {
    // Ports this user cannot open are no help to one looking for the right number.
    std::string names;
    for (const platform::PortInfo& info : m_registry.presentPorts()) {
        if (platform::SerialPort::probe(info.path)) {
            names += (names.empty() ? "" : ", ") + platform::comName(info.number);
        }
    }
    return names;
}

}  // namespace kelofw
