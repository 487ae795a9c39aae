#include "CommandJobs.h"

#include <cstdio>

#include "Frames.h"

namespace configcli {

namespace link = devicelink;
using devicelink::LinkEngine;

namespace {

constexpr int kLogRecords = LinkEngine::kLogSize / link::kEventRecordLength;

EventRecord recordOf(const LinkEngine& engine) {
    EventRecord record{};
    for (std::size_t i = 0; i < record.size(); ++i) {
        record[i] = engine.replyFrame()[3 + i];
    }
    return record;
}

}  // namespace

bool StatusJob::replyRead(int code, bool ok, LinkEngine&) {
    if (code == link::ReadName1) {
        m_firstNameHalf = ok;
        m_name = false;
    } else if (code == link::ReadName2 && ok) {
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
            missing.push_back(link::ReadName1);
        }
        missing.push_back(link::ReadName2);
    }
    for (int code : {link::ReadFirmwareRev, link::ReadTimers, link::ReadSettings,
                     link::ReadServiceDate, link::ReadStatus}) {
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
    return m_read.count(link::ReadClock) != 0 ? IdleAction::FinishAfterTick : IdleAction::Tick;
}

bool NewestEventsJob::replyRead(int code, bool ok, LinkEngine& engine) {
    if (code == link::ReadEvent) {
        if (!ok) {
            m_failure = "the event at log address " + std::to_string(engine.monitorAddress()) +
                        " got no answer, so the list would miss it";
            return false;
        }
        m_records.push_back(recordOf(engine));
    } else if (code == link::ReadLogPointer && ok) {
        const int pointer = engine.replyFrame()[3] + 256 * engine.replyFrame()[4];
        m_caughtUp = !engine.monitorStart() && engine.monitorNext() == pointer;
    }
    return true;
}

SessionJob::IdleAction NewestEventsJob::idle(LinkEngine& engine) {
    if (m_caughtUp) {
        return IdleAction::Finish;
    }
    [[maybe_unused]] const bool queued = engine.commands().push(link::ReadLogPointer);
    return IdleAction::Tick;
}

void FullLogJob::begin(LinkEngine& engine) {
    engine.commands().clear();
    [[maybe_unused]] const bool started = engine.startDownload();
}

bool FullLogJob::replyRead(int code, bool ok, LinkEngine& engine) {
    if (code == link::ReadLogRecord && ok) {
        m_records.push_back(recordOf(engine));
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
    [[maybe_unused]] const bool queued = engine.commands().push(link::ReadLogRecord);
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
    } else if (code == link::ReadClock && m_written) {
        m_clockReadBack = true;
    } else if (code == link::ReadServiceDate && m_written) {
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
        missing.push_back(link::ReadClock);
    }
    if (!m_serviceDateReadBack) {
        missing.push_back(link::ReadServiceDate);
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
