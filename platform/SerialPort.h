// A serial line: exclusive open, raw 8-bit mode, non-blocking reads. One
// implementation per system: termios on POSIX, the Win32 communications API on
// Windows (SerialPort_posix.cpp, SerialPort_win.cpp).
//
// Nothing here throws or prints. Every operation returns a SerialResult whose
// status tells success, an empty queue, a vanished device and other failures
// apart; failures carry the system's error text. The first hang-up or EIO is
// latched: from then on the port reports Gone until it is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "PortTrouble.h"
#include "WaitHandle.h"

namespace platform {

enum class Parity { None, Even, Odd };

struct LineSettings {
    unsigned baud = 9600;
    int dataBits = 8;  // 5 to 8
    Parity parity = Parity::None;
    int stopBits = 1;  // 1 or 2
};

enum class SerialStatus {
    Ok,      // done; `bytes` says how many moved
    NoData,  // a read found the queue empty, or a wait ran out
    Gone,    // the device vanished (hang-up, EIO); latched until close()
    Failed,  // any other failure, including "not open"
};

struct SerialResult {
    SerialStatus status = SerialStatus::Ok;
    std::size_t bytes = 0;
    std::string error;  // the system's error text when status is Gone or Failed

    bool ok() const { return status == SerialStatus::Ok; }
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;

    // True when `path` names a character device this user may open for reading
    // and writing (on Windows: a COM device the system knows, `\\.\COMn`). Does
    // not open it: an open raises DTR, which resets some boards. A port that
    // another program holds still counts.
    static bool probe(const std::string& path);
    // Why probe() says no: None when it says yes.
    static PortTrouble probeTrouble(const std::string& path);

    // Opens `path` for exclusive use: TIOCEXCL and flock(LOCK_EX|LOCK_NB), so that a
    // second open fails even for root; on Windows share mode 0. Closes a port this
    // object held before. A failure says why in openTrouble().
    SerialResult open(const std::string& path);

    // Why the last open() failed: no device, permission denied (with the group
    // that may open it), busy (with the holder where the system shows it), or
    // another refusal. None after an open that worked.
    const PortTrouble& openTrouble() const { return m_openTrouble; }

    // Raw mode with the given line settings, no flow control, receiver on, modem
    // lines ignored; asserts DTR and RTS and asks for low latency where the driver
    // supports it (a pseudo-terminal supports neither; that is not an error).
    SerialResult configure(const LineSettings& settings);

    bool isOpen() const;
    bool isGone() const { return m_gone; }
    void close();

    // Takes up to `max` bytes that have already arrived; never waits.
    // An empty queue gives NoData.
    SerialResult read(std::uint8_t* buffer, std::size_t max);

    // Says that a reply of `count` bytes is coming. On Windows the wait handle
    // is then signalled once when all of it is in (not once a byte), and a read()
    // before that takes what came so far and ends the request; call it again
    // for the rest. Elsewhere nothing changes.
    void expectBytes(std::size_t count);

    // Writes all `size` bytes, waiting for room in the driver's queue if need be.
    SerialResult write(const std::uint8_t* data, std::size_t size);

    SerialResult purgeInput();
    SerialResult purgeOutput();

    // Holds the transmit line in the break state, or releases it.
    SerialResult setBreak(bool on);

    // Sleeps until a byte can be read or `timeoutMs` has passed (0 polls once).
    // Ok when readable, NoData on time-out, Gone on hang-up.
    SerialResult waitReadable(int timeoutMs);

    // What to sleep on until a byte can be read, for event loops and waits;
    // invalid when the port is closed or gone.
    WaitHandle waitHandle() const;

private:
    SerialResult failure(int error);
    SerialResult notOpen() const;
    SerialResult gone() const;
    // Why no operation can run now (not open, or gone), if so.
    std::optional<SerialResult> unusable() const;

#ifdef _WIN32
    // The port's handle and its pending one-byte read; on the heap, so that a
    // move never relocates what the system is still writing into.
    struct Native;
    struct NativeDeleter {
        void operator()(Native* native) const;
    };
    std::unique_ptr<Native, NativeDeleter> m_native;
    SerialResult armRead(std::size_t count, bool forReply = false);
    SerialResult lost(unsigned long error);
#else
    int m_fd = -1;
#endif
    bool m_gone = false;
    PortTrouble m_openTrouble;
};

}  // namespace platform
