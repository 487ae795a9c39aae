// The uploader's one serial port: probe, open, write, read and close, with ports
// named by their COM numbers in the port registry.
//
// Like the rest of the uploader's serial layer it reports nothing: a port that
// cannot be opened leaves the handle closed, writes then go nowhere and reads
// bring nothing, and the caller judges every reply by what arrived.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "PortRegistry.h"
#include "SerialPort.h"

namespace kelofw {

using Bytes = std::string;  // raw bytes 0-255, one per char

inline constexpr std::size_t kReadChunk = 32;

class UploaderPort {
public:
    // `registry` resolves COM numbers to devices; it must outlive this object.
    explicit UploaderPort(platform::PortRegistry& registry);

    // True when COM port n is present in the registry and can be opened now.
    // Holds nothing open afterwards and leaves the program's handle alone.
    bool portExists(int n);

    // What the registry says about port n ("pseudo-terminal (/dev/pts/3)"), if known.
    std::optional<std::string> describe(int n);

    // Opens COM port n at `baud`, 8 data bits, no parity, 1 stop bit, no flow
    // control, closing a port held before, and starts with nothing received.
    // Failure leaves the handle closed.
    void openPort(int n, unsigned baud);

    // Sends all bytes of `s`; nothing happens when no port is open.
    void writeBytes(const Bytes& s);

    // Takes what has arrived, at most 32 bytes, without waiting.
    Bytes readBytes();

    void closePort();

    bool isOpen() const { return m_port.isOpen(); }
    // The device vanished (unplugged adapter, hung-up line): no byte will come.
    bool isGone() const { return m_port.isGone(); }
    // The open port's descriptor for waiting on, -1 when none is usable.
    int waitDescriptor() const;

private:
    platform::PortRegistry& m_registry;
    platform::SerialPort m_port;
};

}  // namespace kelofw
