// The serial line on Windows: `\\.\COMn` opened exclusively for overlapped I/O.
//
// Readiness comes from one pending overlapped read: its event is the wait
// handle, signalled when the read has all it asked for or the line failed.
// Between replies it asks for a single byte. A caller that knows how long the
// coming reply is says so (expectBytes): the pending read then asks for the
// whole reply, so that Windows completes it once rather than once a byte, and a
// read() before it is complete (at the caller's tick) cancels it and takes what
// came so far. Reads take those bytes first and then what ClearCommError says is
// queued. The read time-outs are all zero ("wait until every requested byte is
// there"): the pending read then really waits. WaitCommEvent is not used.
#include "SerialPort.h"

#include "CommState_win.h"
#include "PortHolder.h"
#include "SerialErrors_win.h"
#include "WindowsErrorText.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

namespace platform {

struct SerialPort::Native {
    static constexpr DWORD kLongestPendingRead = 512;

    HANDLE port = INVALID_HANDLE_VALUE;
    HANDLE readEvent = nullptr;      // the pending read's event, manual reset
    HANDLE transferEvent = nullptr;  // for reads of queued bytes and for writes
    OVERLAPPED pending{};
    bool reading = false;   // the pending read is in flight
    DWORD asked = 0;        // how many bytes it asks for
    bool forReply = false;  // it asks for a reply announced by expectBytes
    std::uint8_t incoming[kLongestPendingRead] = {};
    std::string ready;        // bytes the pending read took that nobody took yet
    bool endedEmpty = false;  // it ended with no byte, no error and no cancel

    ~Native() {
        if (port != INVALID_HANDLE_VALUE) {
            if (reading) {
                DWORD ignored = 0;
                ::CancelIoEx(port, &pending);
                ::GetOverlappedResult(port, &pending, &ignored, TRUE);
            }
            ::CloseHandle(port);
        }
        for (HANDLE event : {readEvent, transferEvent}) {
            if (event != nullptr) {
                ::CloseHandle(event);
            }
        }
    }

    // Ends the pending read, cancelled first when `cancel`, and keeps its bytes.
    // The error it ended with, 0 when none (a cancel of ours is none).
    DWORD finishPending(bool cancel) {
        if (!reading) {
            return 0;
        }
        if (cancel) {
            ::CancelIoEx(port, &pending);
        }
        DWORD got = 0;
        const bool ended = ::GetOverlappedResult(port, &pending, &got, cancel ? TRUE : FALSE);
        const DWORD error = ended ? 0 : ::GetLastError();
        if (!ended && error == ERROR_IO_INCOMPLETE) {
            return error;  // still in flight
        }
        reading = false;
        ready.append(reinterpret_cast<const char*>(incoming), got);
        endedEmpty = ended && got == 0 && !cancel;
        return cancel && error == ERROR_OPERATION_ABORTED ? 0 : error;
    }
};

void SerialPort::NativeDeleter::operator()(Native* native) const {
    delete native;
}

bool isHangUpError(unsigned long error) {
    switch (error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NOT_READY:
        case ERROR_BAD_COMMAND:
        case ERROR_GEN_FAILURE:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_DEVICE_REMOVED:
        case ERROR_FILE_NOT_FOUND:
        case ERROR_OPERATION_ABORTED:
        case ERROR_ACCESS_DENIED:
            return true;
        default:
            return false;
    }
}

namespace {

// How many bytes the driver says are queued; nothing when it does not say.
// Some virtual COM drivers fail ClearCommError on a healthy port: only a
// hang-up error from it counts as a lost line (`hungUp`).
std::optional<DWORD> queuedBytes(HANDLE port, bool* hungUp) {
    COMSTAT status{};
    DWORD errors = 0;
    if (::ClearCommError(port, &errors, &status)) {
        return status.cbInQue;
    }
    if (hungUp) {
        *hungUp = isHangUpError(::GetLastError());
    }
    return std::nullopt;
}

// How long a read of bytes the driver says are queued may take: a driver that
// overstates its queue must not hold the reader.
constexpr DWORD kQueuedReadMs = 100;

// Reads `wanted` bytes the driver says are queued: at once on an honest driver,
// and no longer than kQueuedReadMs on one that overstates its queue (the read is
// then cancelled and keeps what it got). Errors show in the next read.
std::size_t readQueued(HANDLE port, HANDLE transferEvent, std::uint8_t* buffer, DWORD wanted) {
    OVERLAPPED transfer{};
    transfer.hEvent = transferEvent;  // ReadFile resets it as the read begins
    if (!::ReadFile(port, buffer, wanted, nullptr, &transfer) &&
        ::GetLastError() != ERROR_IO_PENDING) {
        return 0;
    }
    if (::WaitForSingleObject(transferEvent, kQueuedReadMs) != WAIT_OBJECT_0) {
        ::CancelIoEx(port, &transfer);  // what it read so far still counts
    }
    DWORD got = 0;
    (void)::GetOverlappedResult(port, &transfer, &got, TRUE);
    return got;
}

// How long a read waits for the pending read to take a byte that is queued.
constexpr DWORD kHandOverMs = 100;

bool supportedBaud(unsigned baud) {
    constexpr unsigned kRates[] = {300,   600,   1200,  2400,   4800,  9600,
                                   19200, 38400, 57600, 115200, 230400};
    return std::find(std::begin(kRates), std::end(kRates), baud) != std::end(kRates);
}

// Reads no longer wait for anything but the bytes asked for; a write may take
// its bytes' time on the line and one second more, as on POSIX.
bool setTimeouts(HANDLE port, unsigned baud) {
    COMMTIMEOUTS timeouts{};
    timeouts.WriteTotalTimeoutMultiplier = (11000 + baud - 1) / baud;  // ms per byte, 11 bits
    timeouts.WriteTotalTimeoutConstant = 1000;
    return ::SetCommTimeouts(port, &timeouts) != 0;
}

}  // namespace

SerialPort::~SerialPort() {
    close();
}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : m_native(std::move(other.m_native)), m_gone(std::exchange(other.m_gone, false)) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        close();
        m_native = std::move(other.m_native);
        m_gone = std::exchange(other.m_gone, false);
    }
    return *this;
}

bool SerialPort::isOpen() const {
    return m_native != nullptr;
}

WaitHandle SerialPort::waitHandle() const {
    return m_native && !m_gone ? WaitHandle(reinterpret_cast<std::intptr_t>(m_native->readEvent))
                               : WaitHandle();
}

bool SerialPort::probe(const std::string& path) {
    return !probeTrouble(path);
}

PortTrouble SerialPort::probeTrouble(const std::string& path) {
    return checkPortAccess(path);
}

SerialResult SerialPort::open(const std::string& path) {
    close();
    m_openTrouble = {};
    const HANDLE port = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        m_openTrouble = troubleForOpenError(static_cast<int>(error), path);
        return {SerialStatus::Failed, 0,
                m_openTrouble.kind == PortTroubleKind::Busy
                    ? "the port is in use by another program"
                    : windowsErrorText(error)};
    }
    std::unique_ptr<Native, NativeDeleter> native(new Native);
    native->port = port;
    native->readEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    native->transferEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (native->readEvent == nullptr || native->transferEvent == nullptr ||
        !setTimeouts(port, 9600)) {
        const DWORD error = ::GetLastError();
        return {SerialStatus::Failed, 0, windowsErrorText(error)};
    }
    (void)::SetupComm(port, 4096, 4096);
    m_native = std::move(native);
    m_gone = false;
    if (SerialResult armed = armRead(1); !armed.ok()) {
        close();
        return armed;
    }
    return {};
}

SerialResult SerialPort::configure(const LineSettings& settings) {
    if (!m_native) {
        return notOpen();
    }
    if (!supportedBaud(settings.baud)) {
        return {SerialStatus::Failed, 0, "unsupported baud rate"};
    }
    DCB current{};
    current.DCBlength = sizeof current;
    if (!::GetCommState(m_native->port, &current)) {
        return lost(::GetLastError());
    }
    DCB dcb = commStateFor(current, settings);
    if (!::SetCommState(m_native->port, &dcb) || !setTimeouts(m_native->port, settings.baud)) {
        return lost(::GetLastError());
    }
    // Drivers without modem lines (Wine's pseudo-terminals) refuse these; that is fine.
    (void)::EscapeCommFunction(m_native->port, SETDTR);
    (void)::EscapeCommFunction(m_native->port, SETRTS);
    return {};
}

void SerialPort::close() {
    m_native.reset();
    m_gone = false;
}

SerialResult SerialPort::armRead(std::size_t count, bool forReply) {
    Native& n = *m_native;
    n.endedEmpty = false;
    n.forReply = forReply;
    // ReadFile itself resets the event as the read begins.
    n.pending = OVERLAPPED{};
    n.pending.hEvent = n.readEvent;
    n.asked = static_cast<DWORD>(std::clamp<std::size_t>(count, 1, Native::kLongestPendingRead));
    if (::ReadFile(n.port, n.incoming, n.asked, nullptr, &n.pending)) {
        n.reading = true;  // done at once; the event is set and the result waits
        return {};
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_PENDING) {
        n.reading = true;
        return {};
    }
    n.reading = false;
    // Wake whoever sleeps on the handle, so that the next read learns of this.
    ::SetEvent(n.readEvent);
    return lost(error);
}

void SerialPort::expectBytes(std::size_t count) {
    if (!m_native || m_gone) {
        return;
    }
    Native& n = *m_native;
    count = std::min<std::size_t>(count, Native::kLongestPendingRead);
    if (count == 0 || !n.ready.empty()) {
        return;
    }
    if (n.reading && n.asked == count) {
        n.forReply = true;  // the read pending asks for just that
        return;
    }
    if (n.reading) {
        if (const DWORD error = n.finishPending(true); error != 0) {
            (void)lost(error);  // the next read reports it
            return;
        }
        if (!n.ready.empty() || n.endedEmpty) {
            return;  // a byte came meanwhile: the caller reads it first
        }
    }
    (void)armRead(count, true);  // a failure shows in the next read
}

SerialResult SerialPort::read(std::uint8_t* buffer, std::size_t max) {
    if (auto refused = unusable()) {
        return *refused;
    }
    if (max == 0) {
        return {};
    }
    Native& n = *m_native;
    if (!n.reading && n.ready.empty() && !n.endedEmpty) {
        if (SerialResult armed = armRead(1); !armed.ok()) {
            return armed;
        }
    }
    if (n.reading) {
        DWORD error = n.finishPending(false);
        if (error == ERROR_IO_INCOMPLETE && n.forReply) {
            // A whole reply was asked for and has not all come: the caller's
            // tick. Its bytes so far are taken, the rest asked for again later.
            error = n.finishPending(true);
        } else if (error == ERROR_IO_INCOMPLETE) {
            // Bytes may already be queued while the pending read has not been
            // handed one yet (its completion comes a moment later): a reader
            // taking a frame byte by byte must not see a gap there.
            bool hungUp = false;
            const std::optional<DWORD> queued = queuedBytes(n.port, &hungUp);
            if (hungUp) {
                return lost(ERROR_DEVICE_NOT_CONNECTED);
            }
            if (queued.value_or(0) == 0 ||
                ::WaitForSingleObject(n.readEvent, kHandOverMs) != WAIT_OBJECT_0) {
                return {SerialStatus::NoData, 0, {}};
            }
            error = n.finishPending(false);
            if (error == ERROR_IO_INCOMPLETE) {
                return {SerialStatus::NoData, 0, {}};
            }
        }
        if (error != 0) {
            return lost(error);
        }
    }
    if (n.ready.empty()) {
        // The pending read ended without a byte and without an error: only a
        // line that has gone does that with these time-outs. A cancelled one
        // merely starts again.
        if (n.endedEmpty) {
            bool hungUp = false;
            (void)queuedBytes(n.port, &hungUp);
            if (hungUp) {
                return lost(ERROR_DEVICE_NOT_CONNECTED);
            }
        }
        const SerialResult armed = armRead(1);
        return armed.ok() ? SerialResult{SerialStatus::NoData, 0, {}} : armed;
    }
    std::size_t done = std::min(max, n.ready.size());
    std::copy_n(n.ready.data(), done, buffer);
    n.ready.erase(0, done);
    if (!n.ready.empty()) {
        return {SerialStatus::Ok, done, {}};  // the event stays set for the rest
    }
    if (n.forReply) {
        // The reply's reader announces the next one; until then nothing is
        // asked for (the event stays set, so a wait without an announcement
        // comes straight back here and starts the one-byte read).
        return {SerialStatus::Ok, done, {}};
    }
    // The next one-byte read starts at once. Between the bytes of a paced line
    // it stays pending, and that is all this read costs; when it ends at once,
    // more bytes are queued and are taken together.
    if (SerialResult armed = armRead(1); !armed.ok()) {
        return {SerialStatus::Ok, done, {}};  // the next read reports the failure
    }
    if (done == max || n.finishPending(false) != 0 || n.ready.empty()) {
        return {SerialStatus::Ok, done, {}};
    }
    buffer[done++] = static_cast<std::uint8_t>(n.ready[0]);
    n.ready.clear();
    const DWORD wanted = static_cast<DWORD>(
        std::min<std::size_t>(max - done, queuedBytes(n.port, nullptr).value_or(0)));
    if (wanted > 0) {
        done += readQueued(n.port, n.transferEvent, buffer + done, wanted);
    }
    (void)armRead(1);  // a failure shows in the next read
    return {SerialStatus::Ok, done, {}};
}

SerialResult SerialPort::write(const std::uint8_t* data, std::size_t size) {
    if (auto refused = unusable()) {
        return *refused;
    }
    Native& n = *m_native;
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1 << 16));
        OVERLAPPED transfer{};
        transfer.hEvent = n.transferEvent;  // WriteFile resets it as the write begins
        DWORD written = 0;
        // The write time-outs end a write that cannot drain; until then this sleeps.
        const bool started = ::WriteFile(n.port, data + done, chunk, nullptr, &transfer) ||
                             ::GetLastError() == ERROR_IO_PENDING;
        if (!started || !::GetOverlappedResult(n.port, &transfer, &written, TRUE)) {
            SerialResult result = lost(::GetLastError());
            result.bytes = done + written;
            return result;
        }
        done += written;
        if (written < chunk) {
            return {SerialStatus::Failed, done, "the port takes no more bytes"};
        }
    }
    return {SerialStatus::Ok, done, {}};
}

SerialResult SerialPort::purgeInput() {
    if (auto refused = unusable()) {
        return *refused;
    }
    Native& n = *m_native;
    // The pending read holds bytes of the queue too: end it, drop what it took.
    (void)n.finishPending(true);
    n.ready.clear();
    n.endedEmpty = false;
    if (!::PurgeComm(n.port, PURGE_RXABORT | PURGE_RXCLEAR)) {
        const DWORD error = ::GetLastError();
        (void)armRead(1);
        return lost(error);
    }
    return armRead(1);
}

SerialResult SerialPort::purgeOutput() {
    if (auto refused = unusable()) {
        return *refused;
    }
    return ::PurgeComm(m_native->port, PURGE_TXABORT | PURGE_TXCLEAR) ? SerialResult{}
                                                                      : lost(::GetLastError());
}

SerialResult SerialPort::setBreak(bool on) {
    if (auto refused = unusable()) {
        return *refused;
    }
    const BOOL done = on ? ::SetCommBreak(m_native->port) : ::ClearCommBreak(m_native->port);
    return done ? SerialResult{} : lost(::GetLastError());
}

SerialResult SerialPort::waitReadable(int timeoutMs) {
    if (auto refused = unusable()) {
        return *refused;
    }
    Native& n = *m_native;
    if (!n.ready.empty()) {
        return {};
    }
    if (!n.reading) {
        if (SerialResult armed = armRead(1); !armed.ok()) {
            return armed;
        }
    }
    const DWORD waited =
        ::WaitForSingleObject(n.readEvent, timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs));
    if (waited != WAIT_OBJECT_0) {
        return {SerialStatus::NoData, 0, {}};
    }
    const DWORD error = n.finishPending(false);
    if (error == ERROR_IO_INCOMPLETE) {
        return {SerialStatus::NoData, 0, {}};
    }
    if (error != 0) {
        return lost(error);
    }
    if (!n.ready.empty()) {
        return {};
    }
    // No byte and no error: the line has gone, or the read must start again.
    bool hungUp = false;
    (void)queuedBytes(n.port, &hungUp);
    if (hungUp) {
        return lost(ERROR_DEVICE_NOT_CONNECTED);
    }
    const SerialResult armed = armRead(1);
    return armed.ok() ? SerialResult{SerialStatus::NoData, 0, {}} : armed;
}

SerialResult SerialPort::lost(unsigned long error) {
    // After a hang-up some calls fail with an error of their own; ClearCommError
    // tells, but only by a hang-up error: some drivers fail it on a healthy port.
    bool hungUp = false;
    if (!isHangUpError(error) && m_native) {
        (void)queuedBytes(m_native->port, &hungUp);
    }
    if (isHangUpError(error) || hungUp) {
        m_gone = true;
        return {SerialStatus::Gone, 0, windowsErrorText(error)};
    }
    return failure(static_cast<int>(error));
}

SerialResult SerialPort::failure(int error) {
    const auto code = static_cast<DWORD>(error);
    if (isHangUpError(code)) {
        m_gone = true;
        return {SerialStatus::Gone, 0, windowsErrorText(code)};
    }
    return {SerialStatus::Failed, 0, windowsErrorText(code)};
}

SerialResult SerialPort::notOpen() const {
    return {SerialStatus::Failed, 0, "the port is not open"};
}

SerialResult SerialPort::gone() const {
    return {SerialStatus::Gone, 0, "the device has gone"};
}

std::optional<SerialResult> SerialPort::unusable() const {
    if (!m_native) {
        return notOpen();
    }
    if (m_gone) {
        return gone();
    }
    return std::nullopt;
}

}  // namespace platform
