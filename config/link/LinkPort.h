// The serial port of the device link: opened by COM number, 2400 baud 8N2, reads
// that never wait, and the line break that starts every request frame.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "SerialPort.h"

namespace devicelink {

// What ReadByte gives when no byte came; never a byte value.
inline constexpr int kNoData = 0xFF00;

inline constexpr std::size_t kFrameLength = 12;
// A request or reply frame; only the low 8 bits of each value go on the wire.
using Frame = std::array<int, kFrameLength>;

class LinkPort {
public:
    // What the port holds: nothing, the mark of a failed open, or an open line.
    enum class Handle { None, Failed, Open };

    // Port numbers are looked up in the port registry at `registryPath`
    // (the registry's default file when empty).
    explicit LinkPort(std::string registryPath = {});
    // The line's operations are virtual so that a fake line can stand in for a
    // device (the link engine's fuzz target plays one).
    virtual ~LinkPort() = default;

    // Opens COM`portNumber`; only 1 to 9 name a port. A failed open leaves the
    // Failed handle, and openFailure() says why.
    virtual bool open(int portNumber);
    // Why the last open failed, short enough for the status line:
    // "COM1: permission denied (dialout group)", "COM3: in use by minicom,
    // process 1234", "COM7: no such device". Empty after an open that worked.
    const std::string& openFailure() const { return m_openFailure; }
    // 2400 baud, 8 data bits, no parity, 2 stop bits, no flow control, reads
    // that never wait. A line that cannot be configured is released, so the
    // next attempt can open it again.
    virtual bool configure();
    // Releases the line if one is held; the handle is None afterwards.
    virtual void close();

    virtual int readByte();             // 0..255, or kNoData
    virtual bool writeByte(int value);  // sends the low 8 bits
    // Writes the frame byte by byte and stops at the first byte that fails.
    void writeFrame(const Frame& frame);
    virtual bool purgeTransmit();
    virtual bool purgeReceive();
    // Holds the line in the break state for at least kBreakMilliseconds.
    virtual void sendBreak();

    Handle handle() const { return m_handle; }
    virtual bool isOpen() const { return m_handle == Handle::Open; }
    // What to sleep on until the line has bytes; invalid when no line is open.
    platform::WaitHandle waitHandle() const { return m_serial.waitHandle(); }
    // The device path the last Open used, empty when the number named none.
    const std::string& devicePath() const { return m_devicePath; }

    static constexpr unsigned kBaud = 2400;
    static constexpr int kBreakMilliseconds = 6;

private:
    std::string m_registryPath;
    std::string m_devicePath;
    std::string m_openFailure;
    platform::SerialPort m_serial;
    Handle m_handle = Handle::None;
};

}  // namespace devicelink
