/*
 * Drives the serial exchange with the device from two timer ticks. onConnectTick makes one attempt
 * per tick to open and configure the port, for a limited number of attempts. onLinkTick sends one
 * queued request, waits kReplyWaitTicks ticks, reads the reply into m_replyFrame, applies it and
 * sends the next request; when the queue is empty it queues a poll cycle. Replies update m_device
 * and are announced to listeners as DeviceChange values. Log pointer and log record replies queue
 * follow-up reads that monitor new events or download the whole log. The request frame keeps its
 * bytes between sends, and receiveReply relies on byte 2 still holding the code sent.
 */
#include "LinkEngine.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "TimeText.h"

namespace devicelink {

namespace {

// A request is sent on one tick, and its reply is read two link ticks later.
constexpr int kReplyWaitTicks = 2;
constexpr int kProgressStep = 5;
constexpr int kProgressFull = 100;
constexpr int kFluidCalDone = 100;
constexpr int kFluidCalStarts = 5;
constexpr int kStatusReadsOnConnect = 4;

std::int64_t pcTime() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The N reply bytes from byte 3 on.
template <std::size_t N>
std::span<const int, N> payload(const ReplyFrame& reply) {
    return std::span<const int, N>(reply.data() + 3, N);
}

// Only these writes read the settings from m_values; every other request is built without a
// record.
bool writesSettings(int code) {
    return code == WriteSettings || code == WriteTimers || code == WriteNameFirstHalf ||
           code == WriteNameSecondHalf;
}

}  // namespace

// Builds and owns its own port, and reaches it through m_port like the other constructor, so the
// rest of the class does not depend on who owns the port.
LinkEngine::LinkEngine(RequestValues& values, std::string portRegistryPath)
    : m_values(values),
      m_ownPort(std::make_unique<LinkPort>(std::move(portRegistryPath))),
      m_port(*m_ownPort) {}

LinkEngine::LinkEngine(RequestValues& values, LinkPort& port) : m_values(values), m_port(port) {}

// Closes the port in either case, including a port owned by the caller.
LinkEngine::~LinkEngine() {
    m_port.close();
}

void LinkEngine::addListener(DeviceListener& listener) {
    m_listeners.push_back(&listener);
}

void LinkEngine::removeListener(DeviceListener& listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), &listener),
                      m_listeners.end());
}

void LinkEngine::report(DeviceChange change) {
    for (DeviceListener* listener : m_listeners) {
        listener->deviceChanged(change);
    }
}

void LinkEngine::setLink(LinkStatus status) {
    m_device.link = std::move(status);
    report(DeviceChange::Link);
}

void LinkEngine::setPortOpen(bool open) {
    m_device.portOpen = open;
    report(DeviceChange::PortOpen);
}

// On each tick the engine either counts down the reply wait, or, when idle with the port open,
// sends. When the wait reaches zero it reads the reply and sends the next request on the same
// tick. A freshly queued poll cycle is first sent on the following tick. Transfer progress
// advances on every tick.
void LinkEngine::onLinkTick() {
    if (m_replyWait != 0) {
        --m_replyWait;
        if (m_replyWait == 0) {
            receiveReply();
            if (m_commands.count() != 0) {
                sendNext();
            }
        }
    } else if (m_device.portOpen) {
        if (m_commands.count() != 0) {
            sendNext();
        } else {
            queuePollCycle();
        }
    }
    advanceTransferProgress(m_txBusy);
    advanceTransferProgress(m_rxBusy);
}

// m_attemptSeconds counts the attempts left, one per tick. A failed open shows Attempting with the
// count left and clears portOpen without a report. After a success, connecting is false, so the
// next tick sets the count to 0 and stops.
void LinkEngine::onConnectTick() {
    if (m_attemptSeconds == 0) {
        return;
    }
    if (!m_device.connecting) {
        m_attemptSeconds = 0;
        return;
    }
    if (!m_port.open(m_values.portNumber())) {
        setLink({LinkState::Attempting, m_attemptSeconds, {}, {}});
        m_device.portOpen = false;
        m_lastOpenFailure = m_port.openFailure();
    } else if (!m_port.configure()) {
        setPortOpen(false);
        setLink({LinkState::ConfigFailed, 0, {}, {}});
    } else {
        m_lastOpenFailure.clear();
        setLink({LinkState::PortOpen, 0, {}, {}});
        m_device.connecting = false;
        setPortOpen(true);
    }
    --m_attemptSeconds;
    if (m_attemptSeconds == 0) {
        // Also when the last attempt succeeded; the first reply then shows the link live.
        setLink(
            {LinkState::TimedOut, 0, m_device.portOpen ? std::string() : m_lastOpenFailure, {}});
        m_device.connecting = false;
        report(DeviceChange::PortOpen);
    }
}

// Clears the queue before queuing the connect sequence, so that no request for the previous
// connection survives.
void LinkEngine::startConnection(bool fluidCal) {
    m_device.connecting = true;
    m_commands.clear();
    // A reply still awaited belongs to the port closed before; reading it later
    // would fail on the closed port and throw away the requests queued here.
    m_replyWait = 0;
    m_lastOpenFailure.clear();
    resetMonitor();
    m_downloadAddress = 0;
    // Status, fluid calibration starts, service date, settings, name, timers,
    // firmware revision, then the log pointer reads that fetch the newest
    // events one by one. The store is empty, so the sequence fits.
    std::vector<int> sequence(kStatusReadsOnConnect, ReadStatus);
    if (fluidCal) {
        sequence.insert(sequence.end(), kFluidCalStarts, StartFluidCal);
    }
    sequence.insert(sequence.end(), {ReadServiceDate, ReadSettings, ReadNameFirstHalf,
                                     ReadNameSecondHalf, ReadTimers, ReadFirmwareRev});
    sequence.insert(sequence.end(), kLogPointerReadsOnConnect, ReadLogPointer);
    [[maybe_unused]] const bool queued = m_commands.push(sequence);
    // The fluid calibration progress restarts from zero with each connection, and listeners hear
    // of it at once.
    m_device.fluidCalProgress = 0;
    report(DeviceChange::FluidCal);
    m_attemptSeconds = kConnectAttemptSeconds;
    report(DeviceChange::PortOpen);
}

// Reports only on a change, so repeated calls with the same value stay silent.
void LinkEngine::setFluidCal(bool followed) {
    if (m_device.fluidCal != followed) {
        m_device.fluidCal = followed;
        report(DeviceChange::FluidCal);
    }
}

void LinkEngine::stopConnecting() {
    m_device.connecting = false;
    setLink({LinkState::Stopped, 0, {}, {}});
    report(DeviceChange::PortOpen);
}

void LinkEngine::closePort() {
    m_port.close();
    // The reply still awaited cannot come any more; reading for it would take
    // the closed port for a lost device and report "Not connected".
    m_replyWait = 0;
    m_device.connecting = false;
    setLink({LinkState::Stopped, 0, {}, {}});
    setPortOpen(false);
    m_device.fluidCalProgress = 0;
    report(DeviceChange::FluidCal);
}

// Changes state without reporting to any listener and leaves the command queue as it is.
void LinkEngine::shutdown() {
    m_device.connecting = false;
    m_attemptSeconds = 0;
    m_device.portOpen = false;
    m_port.close();
}

// When the queue refuses the read, returns false and leaves the download address untouched.
// Otherwise the download restarts at address 0.
bool LinkEngine::startDownload() {
    if (!m_commands.push(ReadLogRecord)) {
        return false;
    }
    m_downloadAddress = 0;
    return true;
}

// Purges both directions and sends a break before each request. The settings are copied from
// m_values at send time, so a write sends the values as they stand then. pcTime is read on every
// send but used only by WriteClock and WriteServiceDate.
void LinkEngine::sendNext() {
    if (!m_device.portOpen || !m_port.isOpen()) {
        return;
    }
    m_port.purgeTransmit();
    m_port.purgeReceive();
    if (m_commands.count() == 0) {
        return;
    }
    m_port.sendBreak();
    const int code = m_commands.pop();
    m_requestFrame[2] = code;
    RequestSources sources{m_monitorAddress, m_downloadAddress, pcTime(), nullptr};
    SettingsRecord settings;
    if (writesSettings(code)) {
        settings = m_values.settingsToWrite();
        sources.settings = &settings;
    }
    buildRequest(code, m_requestFrame, sources);
    m_replyWait = kReplyWaitTicks;
    // A late answer to an earlier request must not be taken for this one's.
    m_port.purgeReceive();
    m_port.writeFrame(m_requestFrame);
}

// Reads the reply one byte at a time. The first kNoData ends the exchange as failed, and the bytes
// read before it stay in m_replyFrame. applyReply acts on the code in reply byte 2, while
// listeners are told success only when that code matches the one sent.
void LinkEngine::receiveReply() {
    const int code = m_requestFrame[2];
    for (int& byte : m_replyFrame) {
        const int value = m_port.readByte();
        if (value == kNoData) {
            handleReplyFailure();
            for (DeviceListener* listener : m_listeners) {
                listener->exchangeDone(code, false);
            }
            return;
        }
        byte = value;
    }
    // The link shows the firmware revision known before this reply is applied, so a newly read
    // revision first appears with the next reply.
    setLink({LinkState::Live, 0, {}, m_device.firmwareRev});
    applyReply();
    for (DeviceListener* listener : m_listeners) {
        listener->exchangeDone(code, m_replyFrame[2] == code);
    }
}

// Without this, a failed purge would leave the engine sending to a port that has gone. With the
// port still open, the link shows only that no reply came and the queue is kept.
void LinkEngine::handleReplyFailure() {
    // A port that cannot even be purged has gone (an unplugged adapter, a hang-up).
    if (!m_port.purgeTransmit()) {
        m_port.close();
        setPortOpen(false);
        m_commands.clear();
        setLink({LinkState::NotConnected, 0, {}, {}});
    } else if (m_device.portOpen) {
        setLink({LinkState::NoReply, 0, {}, {}});
    }
}

// The timeValue lambda reads bytes 3 to 6, the same little-endian layout the requests use.
void LinkEngine::applyReply() {
    const ReplyFrame& reply = m_replyFrame;
    const auto timeValue = [&reply] {
        return timeValueFromBytes(reply[3], reply[4], reply[5], reply[6]);
    };
    switch (reply[2]) {
        case ReadStatus:
            m_device.statusByte = reply[7];
            report(DeviceChange::Status);
            break;
        case ReadSettings:
            decodeModeBlock(payload<6>(reply), m_device.settings);
            report(DeviceChange::ModeBlock);
            break;
        case ReadEvent:
            reportEvent(LogEvent::Source::Monitor, m_monitorAddress);
            break;
        case ReadTimers:
            decodeTimers(payload<4>(reply), m_device.settings);
            report(DeviceChange::Timers);
            break;
        case ReadNameFirstHalf:
            m_nameFirstHalf = decodeNameHalf(payload<kNameHalfLength>(reply));
            break;
        case ReadNameSecondHalf: {
            // The name ends at its first NUL, if any.
            const std::string whole =
                m_nameFirstHalf + decodeNameHalf(payload<kNameHalfLength>(reply));
            m_device.settings.name = whole.substr(0, whole.find('\0'));
            report(DeviceChange::Name);
            break;
        }
        case ReadServiceDate:
            m_device.serviceDate = timeValue();
            report(DeviceChange::ServiceDate);
            break;
        case ReadClock:
            m_clockRead = timeValue();
            break;
        case ReadLogPointer:
            // A 16-bit little-endian pointer. For example, bytes 0xAA, 0x04 give 1194.
            m_device.logPointer = reply[3] + 256 * reply[4];
            report(DeviceChange::LogPointer);
            monitorStep(*m_device.logPointer);
            break;
        case ReadFirmwareRev:
            m_device.firmwareRev.clear();
            // Takes at most eight characters and stops at the first zero byte.
            for (int i = 3; i <= 10 && reply[i] != 0; ++i) {
                m_device.firmwareRev += static_cast<char>(reply[i]);
            }
            report(DeviceChange::FirmwareRev);
            break;
        case ReadLogRecord:
            downloadStep();
            break;
        case ReadFluidCal:
            fluidCalStep(reply[3]);
            break;
        default:  // the replies to writes, and codes this program does not know
            break;
    }
}

// The clock reported here is the one read during the previous cycle, so the shown clock lags one
// cycle behind.
void LinkEngine::queuePollCycle() {
    // Only when nothing waits, so the cycle fits.
    [[maybe_unused]] const bool queued =
        m_device.fluidCal
            ? m_commands.push({ReadLogPointer, ReadStatus, ReadClock, ReadStatus, ReadFluidCal})
            : m_commands.push({ReadLogPointer, ReadStatus, ReadClock, ReadStatus});
    // The clock as read in the previous cycle; nothing to tell before the first.
    if (m_clockRead) {
        m_device.clock = m_clockRead;
        report(DeviceChange::Clock);
    }
}

// The first pointer after resetMonitor fixes the starting point. With a backlog of 0, only events
// written later are followed. With a backlog of 3 events (18 bytes) and a pointer of 1200, reading
// starts at 1182. If the pointer is at most the backlog, reading starts at 0 on the next pointer
// reply. After that, each pointer reply fetches at most one record, so a gap of several events is
// caught up over several poll cycles.
void LinkEngine::monitorStep(int logPointer) {
    const auto fetchNext = [this] {
        m_commands.pushFollowUp(ReadEvent);
        // m_monitorAddress is the address of the record the queued ReadEvent covers; reportEvent
        // passes it on with the reply.
        m_monitorAddress = m_monitorNext;
        m_monitorNext += kEventRecordLength;
    };
    if (m_monitorStart) {
        const int backlog = m_monitorBacklogEvents * kEventRecordLength;
        if (backlog == 0) {
            m_monitorNext = logPointer;
        } else if (logPointer > backlog) {
            m_monitorNext = logPointer - backlog;
            fetchNext();
        }
        m_monitorStart = false;
    } else if (m_monitorNext < logPointer) {
        fetchNext();
    } else if (m_monitorNext > logPointer) {
        // The log was cleared or restarted: follow it from the beginning.
        m_monitorNext = 0;
    }
}

// Each reply is the record at the address that was current when the request was sent: 0, then 6,
// 12 and so on. The first unlisted record is still reported but ends the download. The download
// also stops once the next address would reach kLogSize.
void LinkEngine::downloadStep() {
    const int address = m_downloadAddress;
    m_downloadAddress += kEventRecordLength;
    if (!decodeEvent(payload<kEventRecordLength>(m_replyFrame)).listed) {
        m_downloadAddress = 0;  // past the last written record
    }
    reportEvent(LogEvent::Source::Download, address);
    if (m_downloadAddress != 0 && m_downloadAddress < kLogSize) {
        m_commands.pushFollowUp(ReadLogRecord);
    }
}

// Values below 100 are shown as progress. A value of 100 or more ends a calibration that was being
// followed, and a calibration not being followed ignores it.
void LinkEngine::fluidCalStep(int progress) {
    if (progress < kFluidCalDone) {
        m_device.fluidCalProgress = progress;
        report(DeviceChange::FluidCal);
    } else if (m_device.fluidCal) {
        m_device.fluidCalProgress = 0;
        m_device.fluidCal = false;
        report(DeviceChange::FluidCal);
    }
}

void LinkEngine::reportEvent(LogEvent::Source source, int address) {
    LogEvent event;
    event.source = source;
    event.address = address;
    std::copy_n(m_replyFrame.begin() + 3, kEventRecordLength, event.record.begin());
    event.decoded = decodeEvent(payload<kEventRecordLength>(m_replyFrame));
    for (DeviceListener* listener : m_listeners) {
        listener->eventRead(event);
    }
}

// Adds 5 per tick from 0 up to 100 (20 ticks), then clears busy and resets to 0 on the next tick.
// The transmit and receive flags share one counter, so while both are busy it moves 10 per tick.
void LinkEngine::advanceTransferProgress(bool& busy) {
    if (!busy) {
        return;
    }
    if (m_device.transferProgress < kProgressFull) {
        m_device.transferProgress += kProgressStep;
    } else {
        busy = false;
        m_device.transferProgress = 0;
    }
    report(DeviceChange::TransferProgress);
}

// The next log pointer reply then sets the monitor's starting point again from the backlog.
void LinkEngine::resetMonitor() {
    m_monitorStart = true;
    m_monitorNext = 0;
    m_monitorAddress = 0;
}

}  // namespace devicelink
