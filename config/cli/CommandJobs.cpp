#include "CommandJobs.h"

#include <cstdio>

#include "Frames.h"

namespace configcli {

using devicelink::LinkEngine;

namespace {

constexpr int kLogRecords = LinkEngine::kLogSize / devicelink::kEventRecordLength;

}  // namespace

bool StatusJob::replyRead(int code, bool ok, LinkEngine&) {
    if (code == devicelink::ReadNameFirstHalf) {
        m_firstNameHalf = ok;
        m_name = false;
    } else if (code == devicelink::ReadNameSecondHalf && ok) {
        m_name = m_firstNameHalf;
    }
    if (ok) {
        m_read.insert(code);
    }
    return true;
}

SessionJob::IdleAction StatusJob::idle(LinkEngine& engine) {
    // The name is whole only from its first half followed by its second.
    std::vector<int> missing;
    if (!m_name) {
        if (!m_firstNameHalf) {
            missing.push_back(devicelink::ReadNameFirstHalf);
        }
        missing.push_back(devicelink::ReadNameSecondHalf);
    }
    for (int code : {devicelink::ReadFirmwareRev, devicelink::ReadTimers, devicelink::ReadSettings,
                     devicelink::ReadServiceDate, devicelink::ReadStatus}) {
        if (m_read.count(code) == 0) {
            missing.push_back(code);
        }
    }
    if (!missing.empty()) {
        // Asked only when nothing waits, so the sequence fits.
        [[maybe_unused]] const bool queued = engine.commands().push(missing);
        return IdleAction::Tick;
    }
    // With a clock read, the tick that queues the next poll cycle shows it.
    return m_read.count(devicelink::ReadClock) != 0 ? IdleAction::FinishAfterTick
                                                    : IdleAction::Tick;
}

bool NewestEventsJob::replyRead(int code, bool ok, LinkEngine& engine) {
    if (code == devicelink::ReadEvent) {
        if (!ok) {
            m_failure = "the event at log address " + std::to_string(engine.monitorAddress()) +
                        " got no answer, so the list would miss it";
            return false;
        }
    } else if (code == devicelink::ReadLogPointer && ok) {
        m_caughtUp = !engine.monitorStart() && engine.monitorNext() == engine.device().logPointer;
    }
    return true;
}

void NewestEventsJob::eventRead(const devicelink::LogEvent& event) {
    if (event.source == devicelink::LogEvent::Source::Monitor) {
        m_records.push_back(event.record);
    }
    m_lines.add(event.decoded);
}

SessionJob::IdleAction NewestEventsJob::idle(LinkEngine& engine) {
    if (m_caughtUp) {
        return IdleAction::Finish;
    }
    [[maybe_unused]] const bool queued = engine.commands().push(devicelink::ReadLogPointer);
    return IdleAction::Tick;
}

void FullLogJob::begin(LinkEngine& engine) {
    engine.commands().clear();
    [[maybe_unused]] const bool started = engine.startDownload();
}

void FullLogJob::eventRead(const devicelink::LogEvent& event) {
    if (event.source == devicelink::LogEvent::Source::Download) {
        m_records.push_back(event.record);
    }
    m_lines.add(event.decoded);
}

bool FullLogJob::replyRead(int code, bool ok, LinkEngine& engine) {
    if (code == devicelink::ReadLogRecord && ok) {
        const int next = engine.downloadAddress();
        m_complete = next == 0 || next >= LinkEngine::kLogSize;
    }
    return true;
}

SessionJob::IdleAction FullLogJob::idle(LinkEngine& engine) {
    if (m_complete) {
        return IdleAction::Finish;
    }
    // The engine asks for the next record only after a reply: ask again for
    // the one that got none, at the address it still holds.
    [[maybe_unused]] const bool queued = engine.commands().push(devicelink::ReadLogRecord);
    return IdleAction::Tick;
}

std::string FullLogJob::progress(const LinkEngine&) const {
    return downloadProgressText(static_cast<int>(m_records.size()));
}

void SetTimeJob::begin(LinkEngine& engine) {
    engine.commands().clear();
}

bool SetTimeJob::replyRead(int code, bool ok, LinkEngine&) {
    if (!ok) {
        return true;
    }
    if (code == m_writeCode) {
        m_written = true;
        m_clockReadBack = false;
        m_serviceDateReadBack = false;
    } else if (code == devicelink::ReadClock && m_written) {
        m_clockReadBack = true;
    } else if (code == devicelink::ReadServiceDate && m_written) {
        m_serviceDateReadBack = true;
    }
    return true;
}

SessionJob::IdleAction SetTimeJob::idle(LinkEngine& engine) {
    // The write, then the clock, then the service date.
    std::vector<int> missing;
    if (!m_written) {
        missing.push_back(m_writeCode);
    }
    if (!m_clockReadBack) {
        missing.push_back(devicelink::ReadClock);
    }
    if (!m_serviceDateReadBack) {
        missing.push_back(devicelink::ReadServiceDate);
    }
    if (missing.empty()) {
        return IdleAction::FinishAfterTick;
    }
    [[maybe_unused]] const bool queued = engine.commands().push(missing);
    return IdleAction::Tick;
}

std::string downloadProgressText(int recordsRead) {
    const int left = kLogRecords > recordsRead ? kLogRecords - recordsRead : 0;
    const int secondsLeft = (left * 2 * LinkEngine::kLinkTickMilliseconds + 999) / 1000;
    char text[96];
    std::snprintf(text, sizeof text,
                  "Reading the event log: %d of at most %d records, about %d:%02d left",
                  recordsRead, kLogRecords, secondsLeft / 60, secondsLeft % 60);
    return text;
}

}  // namespace configcli
