// The serial line on Windows: `\\.\COMn` opened exclusively for overlapped I/O.
//
// Readiness comes from one pending overlapped read of a single byte: its event
// is the wait handle, signalled when a byte has come or the line failed. Reads
// take that byte first and then only what ClearCommError says is queued, so
// that no read ever waits. The read time-outs are all zero ("wait until every
// requested byte is there"): the pending read then really waits, and a read of
// bytes already queued ends at once. WaitCommEvent is not used.
#include "SerialPort.h"

#include "PortHolder.h"
#include "WindowsErrorText.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace platform {

struct SerialPort::Native {
    HANDLE port = INVALID_HANDLE_VALUE;
    HANDLE readEvent = nullptr;      // the pending read's event, manual reset
    HANDLE transferEvent = nullptr;  // for reads of queued bytes and for writes
    OVERLAPPED pending{};
    bool reading = false;    // the one-byte read is in flight
    bool byteReady = false;  // it ended with a byte that nobody took yet
    std::uint8_t byte = 0;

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
};

void SerialPort::NativeDeleter::operator()(Native* native) const {
    delete native;
}

namespace {

// Errors that USB serial drivers (and Wine, for a hung-up pseudo-terminal)
// give once the device is no longer there.
bool isHangUp(DWORD error) {
    switch (error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NOT_READY:
        case ERROR_BAD_COMMAND:
        case ERROR_GEN_FAILURE:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_DEVICE_REMOVED:
        case ERROR_FILE_NOT_FOUND:
            return true;
        default:
            return false;
    }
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
    if (SerialResult armed = armRead(); !armed.ok()) {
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
    // The fields are set one by one: BuildCommDCB's settings text is parsed
    // differently from one system to the next.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(m_native->port, &dcb)) {
        return lost(::GetLastError());
    }
    dcb.BaudRate = settings.baud;
    dcb.ByteSize = static_cast<BYTE>(std::clamp(settings.dataBits, 5, 8));
    dcb.Parity = settings.parity == Parity::None   ? NOPARITY
                 : settings.parity == Parity::Even ? EVENPARITY
                                                   : ODDPARITY;
    dcb.StopBits = settings.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = settings.parity != Parity::None;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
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

SerialResult SerialPort::armRead() {
    Native& n = *m_native;
    n.byteReady = false;
    ::ResetEvent(n.readEvent);
    n.pending = OVERLAPPED{};
    n.pending.hEvent = n.readEvent;
    if (::ReadFile(n.port, &n.byte, 1, nullptr, &n.pending)) {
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

SerialResult SerialPort::read(std::uint8_t* buffer, std::size_t max) {
    if (auto refused = unusable()) {
        return *refused;
    }
    if (max == 0) {
        return {};
    }
    Native& n = *m_native;
    if (!n.reading && !n.byteReady) {
        if (SerialResult armed = armRead(); !armed.ok()) {
            return armed;
        }
    }
    if (n.reading) {
        DWORD got = 0;
        bool ended = ::GetOverlappedResult(n.port, &n.pending, &got, FALSE);
        if (!ended && ::GetLastError() == ERROR_IO_INCOMPLETE) {
            // Bytes may already be queued while the pending read has not been
            // handed one yet (its completion comes a moment later): a reader
            // taking a frame byte by byte must not see a gap there.
            COMSTAT status{};
            DWORD errors = 0;
            if (!::ClearCommError(n.port, &errors, &status)) {
                return lost(::GetLastError());
            }
            if (status.cbInQue == 0 ||
                ::WaitForSingleObject(n.readEvent, kHandOverMs) != WAIT_OBJECT_0) {
                return {SerialStatus::NoData, 0, {}};
            }
            ended = ::GetOverlappedResult(n.port, &n.pending, &got, FALSE);
        }
        if (ended) {
            n.reading = false;
            n.byteReady = got == 1;
        } else {
            const DWORD error = ::GetLastError();
            if (error == ERROR_IO_INCOMPLETE) {
                return {SerialStatus::NoData, 0, {}};
            }
            n.reading = false;
            return lost(error);
        }
    }
    std::size_t done = 0;
    if (!n.byteReady) {
        // The pending read ended without a byte and without an error: only a
        // line that has gone does that with these time-outs.
        COMSTAT status{};
        DWORD errors = 0;
        if (!::ClearCommError(n.port, &errors, &status)) {
            return lost(::GetLastError());
        }
        const SerialResult armed = armRead();
        return armed.ok() ? SerialResult{SerialStatus::NoData, 0, {}} : armed;
    }
    buffer[done++] = n.byte;
    n.byteReady = false;
    // The next one-byte read starts at once. Between the bytes of a paced line
    // it stays pending, and that is all this read costs; when it ends at once,
    // more bytes are queued and are taken together.
    if (SerialResult armed = armRead(); !armed.ok()) {
        return {SerialStatus::Ok, done, {}};  // the next read reports the failure
    }
    DWORD got = 0;
    if (done == max || !::GetOverlappedResult(n.port, &n.pending, &got, FALSE)) {
        return {SerialStatus::Ok, done, {}};
    }
    n.reading = false;
    if (got == 1) {
        buffer[done++] = n.byte;
    }
    COMSTAT status{};
    DWORD errors = 0;
    const DWORD wanted = ::ClearCommError(n.port, &errors, &status)
                             ? static_cast<DWORD>(std::min<std::size_t>(max - done, status.cbInQue))
                             : 0;
    if (wanted > 0) {
        OVERLAPPED transfer{};
        transfer.hEvent = n.transferEvent;
        ::ResetEvent(n.transferEvent);
        // The bytes are queued already, so this ends at once.
        const bool started = ::ReadFile(n.port, buffer + done, wanted, nullptr, &transfer) ||
                             ::GetLastError() == ERROR_IO_PENDING;
        if (started && ::GetOverlappedResult(n.port, &transfer, &got, TRUE)) {
            done += got;
        }
    }
    (void)armRead();  // a failure shows in the next read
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
        transfer.hEvent = n.transferEvent;
        ::ResetEvent(n.transferEvent);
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
    // The pending read holds a byte of the queue too: end it, drop what it took.
    if (n.reading) {
        DWORD ignored = 0;
        ::CancelIoEx(n.port, &n.pending);
        ::GetOverlappedResult(n.port, &n.pending, &ignored, TRUE);
        n.reading = false;
    }
    n.byteReady = false;
    if (!::PurgeComm(n.port, PURGE_RXABORT | PURGE_RXCLEAR)) {
        const DWORD error = ::GetLastError();
        (void)armRead();
        return lost(error);
    }
    return armRead();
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
    if (n.byteReady) {
        return {};
    }
    if (!n.reading) {
        if (SerialResult armed = armRead(); !armed.ok()) {
            return armed;
        }
    }
    const DWORD waited =
        ::WaitForSingleObject(n.readEvent, timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs));
    if (waited != WAIT_OBJECT_0) {
        return {SerialStatus::NoData, 0, {}};
    }
    DWORD got = 0;
    if (::GetOverlappedResult(n.port, &n.pending, &got, FALSE)) {
        n.reading = false;
        n.byteReady = got == 1;
        if (n.byteReady) {
            return {};
        }
        // No byte and no error: the line has gone, or the read must start again.
        COMSTAT status{};
        DWORD errors = 0;
        if (!::ClearCommError(n.port, &errors, &status)) {
            return lost(::GetLastError());
        }
        const SerialResult armed = armRead();
        return armed.ok() ? SerialResult{SerialStatus::NoData, 0, {}} : armed;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_INCOMPLETE) {
        return {SerialStatus::NoData, 0, {}};
    }
    n.reading = false;
    return lost(error);
}

SerialResult SerialPort::lost(unsigned long error) {
    // After a hang-up some reads merely find nothing; ClearCommError tells.
    COMSTAT status{};
    DWORD errors = 0;
    if (isHangUp(error) || (m_native && !::ClearCommError(m_native->port, &errors, &status))) {
        m_gone = true;
        return {SerialStatus::Gone, 0, windowsErrorText(error)};
    }
    return failure(static_cast<int>(error));
}

SerialResult SerialPort::failure(int error) {
    const auto code = static_cast<DWORD>(error);
    if (isHangUp(code)) {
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
