// The uploader's one serial port: probe, open, write, read and close, with ports
// named by their COM numbers in the port registry.
//
// Like the rest of the uploader's serial layer it reports nothing on its own: a
// port that cannot be opened leaves the handle closed, writes then go nowhere and
// reads bring nothing, and the caller judges every reply by what arrived. Why the
// open failed is kept (openFailure) for the caller to add to its message.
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
    // The line's operations are virtual so that a fake line can stand in for a
    // board (the upload's fuzz targets play one).
    virtual ~UploaderPort() = default;

    // True when COM port n is present in the registry and can be opened now.
    // Holds nothing open afterwards and leaves the program's handle alone.
    bool portExists(int n);

    // Port n as the port list shows it: absent (nullopt), or present with the
    // reason it cannot be opened now (None when it can). Reads the registry as
    // it was last refreshed; refreshRegistry() reads it afresh.
    std::optional<platform::PortTrouble> presentPort(int n);
    void refreshRegistry();

    // What the registry says about port n ("pseudo-terminal (/dev/pts/3)"), if known.
    std::optional<std::string> describe(int n);

    // Opens COM port n at `baud`, 8 data bits, no parity, 1 stop bit, no flow
    // control, closing a port held before, and starts with nothing received.
    // Failure leaves the handle closed, and openFailure() says why.
    virtual void openPort(int n, unsigned baud);

    // Why the last openPort failed, as one line for the user: "COM1 (/dev/ttyS0):
    // permission denied. Add your user to ...", "COM7 names no serial port present
    // now (present: COM3, COM5)". Empty after an open that worked.
    const std::string& openFailure() const { return m_openFailure; }

    // Sends all bytes of `s`; nothing happens when no port is open.
    virtual void writeBytes(const Bytes& s);

    // Takes what has arrived, at most 32 bytes, without waiting.
    virtual Bytes readBytes();
    // The reply being waited for has `count` bytes still to come (see
    // platform::SerialPort::expectBytes).
    virtual void expectBytes(std::size_t count) { m_port.expectBytes(count); }

    virtual void closePort();

    virtual bool isOpen() const { return m_port.isOpen(); }
    // The device vanished (unplugged adapter, hung-up line): no byte will come.
    virtual bool isGone() const { return m_port.isGone(); }
    // What to sleep on until bytes come; invalid when no port is usable.
    virtual platform::WaitHandle waitHandle() const { return m_port.waitHandle(); }

private:
    // The present ports this user may open, as "COM3, COM5".
    std::string openablePorts() const;

    platform::PortRegistry& m_registry;
    platform::SerialPort m_port;
    std::string m_openFailure;
};

}  // namespace kelofw
