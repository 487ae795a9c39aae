#include "LinkEngine.h"

#include <ctime>
#include <utility>
#include <vector>

#include "TimeText.h"

namespace devicelink {

namespace {

constexpr int kReplyWaitTicks = 2;
constexpr int kMonitorBacklog = 50 * kEventRecordLength;  // the newest 50 events
constexpr std::int64_t kServiceIntervalSeconds = 364LL * 24 * 60 * 60;
constexpr int kProgressStep = 5;
constexpr int kProgressFull = 100;
constexpr int kFluidCalDone = 100;
constexpr int kListLinesInView = 5;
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

}  // namespace

LinkEngine::LinkEngine(DialogControls& window, std::string portRegistryPath)
    : m_window(window),
      m_ownPort(std::make_unique<LinkPort>(std::move(portRegistryPath))),
      m_port(*m_ownPort),
      m_serviceDate(pcTime()) {}

LinkEngine::LinkEngine(DialogControls& window, LinkPort& port)
    : m_window(window), m_port(port), m_serviceDate(pcTime()) {}

LinkEngine::~LinkEngine() {
    m_port.close();
}

void LinkEngine::onLinkTick() {
    if (m_replyWait != 0) {
        --m_replyWait;
        if (m_replyWait == 0) {
            receiveReply();
            if (m_commands.count() != 0) {
                sendNext();
            }
        }
    } else if (m_portOpen) {
        if (m_commands.count() != 0) {
            sendNext();
        } else {
            queuePollCycle();
        }
    }
    advanceTransferProgress(m_txBusy);
    advanceTransferProgress(m_rxBusy);
}

void LinkEngine::onConnectTick() {
    if (m_attemptSeconds == 0) {
        return;
    }
    if (!m_connecting) {
        m_attemptSeconds = 0;
        return;
    }
    if (!m_port.open(m_window.fields().commPort)) {
        m_window.setText(ControlId::StatusLine, std::string(kStatusAttempting) + " ," +
                                                    std::to_string(m_attemptSeconds) +
                                                    "s remaining");
        m_portOpen = false;
        m_lastOpenFailure = m_port.openFailure();
    } else if (!m_port.configure()) {
        m_portOpen = false;
        m_window.setText(ControlId::ConnectButton, "Connect");
        m_window.setText(ControlId::StatusLine, kStatusConfigFailed);
    } else {
        m_portOpen = true;
        m_lastOpenFailure.clear();
        m_window.setText(ControlId::StatusLine, kStatusPortOpen);
        m_window.setText(ControlId::ConnectButton, "Close");
        m_connecting = false;
    }
    --m_attemptSeconds;
    if (m_attemptSeconds == 0) {
        // Also when the last attempt succeeded; the first reply then shows the link live.
        // When the port could not be opened, the reason follows on the same line.
        m_window.setText(ControlId::StatusLine,
                         m_portOpen || m_lastOpenFailure.empty()
                             ? std::string(kStatusTimedOut)
                             : kStatusTimedOut + std::string(" - ") + m_lastOpenFailure);
        m_connecting = false;
    }
}

void LinkEngine::startConnection(bool fluidCal) {
    m_connecting = true;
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
    sequence.insert(sequence.end(), {ReadServiceDate, ReadSettings, ReadName1, ReadName2,
                                     ReadTimers, ReadFirmwareRev});
    sequence.insert(sequence.end(), kLogPointerReadsOnConnect, ReadLogPointer);
    [[maybe_unused]] const bool queued = m_commands.push(sequence);
    m_window.setProgress(ControlId::FluidCalProgress, 0);
    m_attemptSeconds = kConnectAttemptSeconds;
}

void LinkEngine::stopConnecting() {
    m_connecting = false;
    m_window.setText(ControlId::StatusLine, kStatusStopped);
}

void LinkEngine::closePort() {
    m_portOpen = false;
    m_port.close();
    // The reply still awaited cannot come any more; reading for it would take
    // the closed port for a lost device and report "Not connected".
    m_replyWait = 0;
    m_window.setText(ControlId::StatusLine, kStatusStopped);
    m_window.setText(ControlId::ConnectButton, "Connect");
    m_connecting = false;
    m_window.setProgress(ControlId::FluidCalProgress, 0);
}

void LinkEngine::shutdown() {
    m_connecting = false;
    m_attemptSeconds = 0;
    m_portOpen = false;
    m_port.close();
}

bool LinkEngine::startDownload() {
    if (!m_commands.hasRoomFor(1)) {
        return false;
    }
    m_window.clearLines(ControlId::EventList);
    m_downloadAddress = 0;
    [[maybe_unused]] const bool queued = m_commands.push(ReadLogRecord);
    return true;
}

void LinkEngine::sendNext() {
    if (!m_portOpen || !m_port.isOpen()) {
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
    buildRequest(code, m_requestFrame, m_window, {m_monitorAddress, m_downloadAddress, pcTime()});
    m_replyWait = kReplyWaitTicks;
    // A late answer to an earlier request must not be taken for this one's.
    m_port.purgeReceive();
    m_port.writeFrame(m_requestFrame);
}

void LinkEngine::receiveReply() {
    for (int& byte : m_replyFrame) {
        const int value = m_port.readByte();
        if (value == kNoData) {
            handleReplyFailure();
            return;
        }
        byte = value;
    }
    showLinkLive();
    applyReply();
}

void LinkEngine::handleReplyFailure() {
    // A port that cannot even be purged has gone (an unplugged adapter, a hang-up).
    if (!m_port.purgeTransmit()) {
        m_portOpen = false;
        m_port.close();
        m_window.setText(ControlId::ConnectButton, "Connect");
        m_commands.clear();
        m_window.setText(ControlId::StatusLine, kStatusNotConnected);
    } else if (m_portOpen) {
        m_window.setText(ControlId::StatusLine, kStatusNoReply);
    }
}

void LinkEngine::showLinkLive() {
    m_window.setText(ControlId::StatusLine, kStatusLivePrefix + m_firmwareRev + ")");
}

void LinkEngine::applyReply() {
    const ReplyFrame& reply = m_replyFrame;
    const auto timeValue = [&reply] {
        return timeValueFromBytes(reply[3], reply[4], reply[5], reply[6]);
    };
    switch (reply[2]) {
        case ReadStatus:
            m_statusByte = reply[7];
            applyStatus(reply[7], m_window);
            break;
        case ReadSettings:
            applyModeBlock(payload<6>(reply), m_window);
            break;
        case ReadEvent:
            appendEventLines(decodeEvent(payload<kEventRecordLength>(reply)));
            break;
        case ReadTimers:
            applyTimers(payload<4>(reply), m_window);
            break;
        case ReadName1:
            for (int i = 0; i < 8; ++i) {
                m_nameBuffer[i] = static_cast<char>(reply[3 + i]);
            }
            break;
        case ReadName2:
            for (int i = 0; i < 8; ++i) {
                m_nameBuffer[8 + i] = static_cast<char>(reply[3 + i]);
            }
            m_nameBuffer[16] = '\0';
            m_window.fields().machineName = m_nameBuffer;
            m_window.setText(ControlId::MachineName, m_window.fields().machineName);
            break;
        case ReadServiceDate: {
            m_serviceDate = timeValue();
            // An unset date (before 1970) has no due date either.
            const std::int64_t due =
                m_serviceDate < 0 ? -1 : m_serviceDate + kServiceIntervalSeconds;
            m_window.setText(ControlId::ServiceText, "Next due " + formatDate(due));
            break;
        }
        case ReadClock:
            m_deviceClock = timeValue();
            break;
        case ReadLogPointer:
            monitorStep(reply[3] + 256 * reply[4]);
            break;
        case ReadFirmwareRev:
            m_firmwareRev.clear();
            for (int i = 3; i <= 10 && reply[i] != 0; ++i) {
                m_firmwareRev += static_cast<char>(reply[i]);
            }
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

void LinkEngine::queuePollCycle() {
    // Only when nothing waits, so the cycle fits.
    [[maybe_unused]] const bool queued =
        m_window.isChecked(ControlId::FluidCal)
            ? m_commands.push({ReadLogPointer, ReadStatus, ReadClock, ReadStatus, ReadFluidCal})
            : m_commands.push({ReadLogPointer, ReadStatus, ReadClock, ReadStatus});
    // The clock as read in the previous cycle; nothing to show before the first.
    if (m_deviceClock) {
        m_window.setText(ControlId::ClockText,
                         "Time:" + formatDate(*m_deviceClock) + " " + formatTime(*m_deviceClock));
    }
}

void LinkEngine::monitorStep(int logPointer) {
    const auto fetchNext = [this] {
        m_commands.pushFollowUp(ReadEvent);
        m_monitorAddress = m_monitorNext;
        m_monitorNext += kEventRecordLength;
    };
    if (m_monitorStart) {
        if (logPointer > kMonitorBacklog) {
            m_monitorNext = logPointer - kMonitorBacklog;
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

void LinkEngine::downloadStep() {
    m_downloadAddress += kEventRecordLength;
    const DecodedEvent event = decodeEvent(payload<kEventRecordLength>(m_replyFrame));
    if (!event.listed) {
        m_downloadAddress = 0;  // past the last written record
    }
    appendEventLines(event);
    if (m_downloadAddress != 0 && m_downloadAddress < kLogSize) {
        m_commands.pushFollowUp(ReadLogRecord);
    }
}

void LinkEngine::fluidCalStep(int progress) {
    if (progress < kFluidCalDone) {
        m_window.setProgress(ControlId::FluidCalProgress, progress);
    } else if (m_window.isChecked(ControlId::FluidCal)) {
        m_window.setProgress(ControlId::FluidCalProgress, 0);
        m_window.setChecked(ControlId::FluidCal, false);
    }
}

void LinkEngine::appendEventLines(const DecodedEvent& event) {
    m_window.appendLine(ControlId::EventList, event.mainLine);
    if (!event.detailLine.empty()) {
        m_window.appendLine(ControlId::EventList, event.detailLine);
    }
    const int count = m_window.lineCount(ControlId::EventList);
    if (count > kListLinesInView) {
        m_window.setTopLine(ControlId::EventList, count - 3);
    }
}

void LinkEngine::advanceTransferProgress(bool& busy) {
    if (!busy) {
        return;
    }
    const int position = m_window.progress(ControlId::TransferProgress);
    if (position < kProgressFull) {
        m_window.setProgress(ControlId::TransferProgress, position + kProgressStep);
    } else {
        busy = false;
        m_window.setProgress(ControlId::TransferProgress, 0);
    }
}

void LinkEngine::resetMonitor() {
    m_monitorStart = true;
    m_monitorNext = 0;
    m_monitorAddress = 0;
}

}  // namespace devicelink
