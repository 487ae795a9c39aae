#include "UploaderPort.h"

namespace kelofw {

UploaderPort::UploaderPort(platform::PortRegistry& registry) : m_registry(registry) {}

bool UploaderPort::portExists(int n) {
    m_registry.refresh();
    const auto port = m_registry.find(n);
    return port && platform::SerialPort::probe(port->path);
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
    m_registry.refresh();
    const auto port = m_registry.find(n);
    if (!port || !m_port.open(port->path).ok()) {
        return;
    }
    if (!m_port.configure({baud, 8, platform::Parity::None, 1}).ok()) {
        m_port.close();  // a line at the wrong settings would only bring garbage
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

int UploaderPort::waitDescriptor() const {
    return m_port.isOpen() && !m_port.isGone() ? m_port.fileDescriptor() : -1;
}

}  // namespace kelofw
