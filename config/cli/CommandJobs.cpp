/*
 * The jobs each CLI command runs on the LinkEngine. begin prepares the command queue, replyRead
 * notes each reply's code and whether it came, and eventRead gathers decoded events. idle, asked
 * when nothing waits, either queues what is still missing and asks for another tick or finishes. A
 * reply that does not come is mostly asked for again on a later idle rather than ending the job.
 * The events job is the exception: a missing event returns false. The file also builds watch
 * status lines and the download progress text.
 */
#include "CommandJobs.h"

#include <cstdio>
#include <ctime>
#include <span>
#include <utility>

#include "SettingsRules.h"
#include "TextFile.h"
#include "TimeText.h"

#include "Frames.h"

namespace configcli {

using devicelink::LinkEngine;

namespace {

// The number of records in a full log, the log's byte size over one record's length.
constexpr int kLogRecords = LinkEngine::kLogSize / devicelink::kEventRecordLength;

}  // namespace

// A first half resets the name, and a failed one means the next second half does not complete it.
// Each answered code goes into m_read.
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
    // First half answered but second not: only the second is queued. Neither answered: both, first
    // half first.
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
            // A lost event cannot be fetched again here, so the job stops with a failure instead
            // of retrying.
            m_failure = "the event at log address " + std::to_string(engine.monitorAddress()) +
                        " got no answer, so the list would miss it";
            return false;
        }
    } else if (code == devicelink::ReadLogPointer && ok) {
        // Caught up when the monitor is not starting and its next address equals the device's log
        // pointer.
        m_caughtUp = !engine.monitorStart() && engine.monitorNext() == engine.device().logPointer;
    }
    return true;
}

void NewestEventsJob::eventRead(const devicelink::LogEvent& event) {
    // Only monitor events are kept as records, but every decoded event goes into the lines.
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
    // Empties the queue so the download's reads do not wait behind earlier polls.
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
        // Complete when the next address wraps to 0 or reaches the end of the log.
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
    // Uses the count of records gathered from the download.
    return downloadProgressText(static_cast<int>(m_records.size()));
}

void SetTimeJob::begin(LinkEngine& engine) {
    engine.commands().clear();
}

bool SetTimeJob::replyRead(int code, bool ok, LinkEngine&) {
    if (!ok) {
        return true;
    }
    // An answered write resets both read-backs, so only reads after the write count; reads before
    // it are ignored through m_written.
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
        // Each idle queues the whole remaining chain in order.
        missing.push_back(m_writeCode);
    }
    if (!m_clockReadBack) {
        missing.push_back(devicelink::ReadClock);
    }
    if (!m_serviceDateReadBack) {
        missing.push_back(devicelink::ReadServiceDate);
    }
    if (missing.empty()) {
        // Asks for one more tick before finishing, as StatusJob does once it has a clock.
        return IdleAction::FinishAfterTick;
    }
    [[maybe_unused]] const bool queued = engine.commands().push(missing);
    return IdleAction::Tick;
}

namespace {

// The reads of `sequence` not yet answered, in its order. The name counts as
// read only from its first half followed by its second.
std::vector<int> missingReads(std::span<const int> sequence, const std::set<int>& read,
                              bool firstNameHalf, bool name) {
    std::vector<int> missing;
    for (const int code : sequence) {
        if (code == devicelink::ReadNameFirstHalf || code == devicelink::ReadNameSecondHalf) {
            // The second half is asked until the name is whole; the first half again only when its
            // last answer failed.
            if (!name && (code == devicelink::ReadNameSecondHalf || !firstNameHalf)) {
                missing.push_back(code);
            }
        } else if (code % 2 == 1 && read.count(code) == 0) {
            missing.push_back(code);
        }
    }
    return missing;
}

// The same record-keeping as StatusJob::replyRead, shared by the settings and apply jobs.
void noteRead(int code, bool ok, std::set<int>& read, bool& firstNameHalf, bool& name) {
    if (code == devicelink::ReadNameFirstHalf) {
        firstNameHalf = ok;
        name = false;
    } else if (code == devicelink::ReadNameSecondHalf && ok) {
        name = firstNameHalf;
    }
    if (ok) {
        read.insert(code);
    }
}

}  // namespace

void SettingsJob::begin(LinkEngine& engine) {
    engine.commands().clear();
}

bool SettingsJob::replyRead(int code, bool ok, LinkEngine&) {
    noteRead(code, ok, m_read, m_firstNameHalf, m_name);
    return true;
}

SessionJob::IdleAction SettingsJob::idle(LinkEngine& engine) {
    const std::vector<int> missing =
        missingReads(configui::kReadSequence, m_read, m_firstNameHalf, m_name);
    if (missing.empty()) {
        return IdleAction::Finish;
    }
    [[maybe_unused]] const bool queued = engine.commands().push(missing);
    return IdleAction::Tick;
}

void ApplyJob::begin(LinkEngine& engine) {
    engine.commands().clear();
    // The whole Write sequence is queued once. idle later asks only for its odd codes, so a write
    // is never queued again.
    [[maybe_unused]] const bool queued = engine.commands().push(configui::kWriteSequence);
}

bool ApplyJob::replyRead(int code, bool ok, LinkEngine&) {
    // Every read comes after the writes: the Write sequence puts them first.
    noteRead(code, ok, m_readBack, m_firstNameHalf, m_name);
    return true;
}

SessionJob::IdleAction ApplyJob::idle(LinkEngine& engine) {
    std::vector<int> missing;
    // The odd codes of the Write sequence are the read-backs that must have come.
    for (const int code : configui::kWriteSequence) {
        if (code % 2 == 1) {
            missing.push_back(code);
        }
    }
    missing = missingReads(missing, m_readBack, m_firstNameHalf, m_name);
    if (missing.empty()) {
        return IdleAction::Finish;
    }
    [[maybe_unused]] const bool queued = engine.commands().push(missing);
    return IdleAction::Tick;
}

std::string statusLine(int statusByte, WatchFormat format) {
    // The time stamp is this PC's time when the line is made, not the device's clock.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    std::string line;
    if (format == WatchFormat::Json) {
        line = "{\"type\":\"status\",\"time\":\"" + isoLocalTime(now) +
               "\",\"status_byte\":" + std::to_string(statusByte & 0xFF);
        for (const auto& [mask, caption] : devicelink::StatusByte::kLamps) {
            line += std::string(",\"") + caption + "\":" + ((statusByte & mask) ? "true" : "false");
        }
        return line + "}";
    }
    // The text form is the date and time, then "Status:" and "caption on/off" for each lamp. The
    // first separator is a space and later ones are ", ".
    line = devicelink::formatDate(now) + " " + devicelink::formatTime(now) + " Status:";
    const char* separator = " ";
    for (const auto& [mask, caption] : devicelink::StatusByte::kLamps) {
        line += separator + std::string(caption) + ((statusByte & mask) ? " on" : " off");
        separator = ", ";
    }
    return line;
}

void WatchJob::begin(LinkEngine& engine) {
    engine.commands().clear();
    engine.setMonitorBacklog(0);
}

void WatchJob::print(const std::string& line) {
    // Each line ends in CR LF and is flushed at once. A failed write or flush sets the job's
    // failure.
    const std::string bytes = configui::withCrLf(line + "\n");
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_out) != bytes.size() ||
        std::fflush(m_out) != 0) {
        m_failure = "the watch cannot write its lines";
    }
}

void WatchJob::deviceChanged(devicelink::DeviceChange change,
                             const devicelink::DeviceState& device) {
    if (change == devicelink::DeviceChange::LogPointer && device.logPointer) {
        if (!m_firstLogPointer || *device.logPointer < *m_firstLogPointer) {
            // The first pointer read, or a log cleared or restarted since.
            m_firstLogPointer = m_firstLogPointer ? 0 : *device.logPointer;
        }
    } else if (change == devicelink::DeviceChange::Status && device.statusByte &&
               device.statusByte != m_shownStatus) {
        m_shownStatus = device.statusByte;
        print(statusLine(*device.statusByte, m_format));
    }
}

void WatchJob::eventRead(const devicelink::LogEvent& event) {
    // The monitor first fetches the newest events logged before the watch.
    if (event.source != devicelink::LogEvent::Source::Monitor || !m_firstLogPointer ||
        event.address < *m_firstLogPointer) {
        return;
    }
    if (m_format == WatchFormat::Json) {
        // Trailing newlines are trimmed and the object's opening brace replaced. So {"time":…}
        // becomes {"type":"event","time":…}.
        std::string line = eventsJsonLines({event.record});
        while (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        print("{\"type\":\"event\"," + line.substr(1));
        return;
    }
    const devicelink::DecodedEvent& decoded = event.decoded;
    print(decoded.mainLine + (decoded.detailLine.empty() ? "" : "  " + decoded.detailLine));
}

std::string downloadProgressText(int recordsRead) {
    // Records left, never below 0, at two ticks each, rounded up to whole seconds. With none read
    // and a 120 ms tick: 1360 × 240 ms is 326400 ms, 327 s, shown as "5:27".
    const int left = kLogRecords > recordsRead ? kLogRecords - recordsRead : 0;
    const int secondsLeft = (left * 2 * LinkEngine::kLinkTickMilliseconds + 999) / 1000;
    char text[96];
    std::snprintf(text, sizeof text,
                  "Reading the event log: %d of at most %d records, about %d:%02d left",
                  recordsRead, kLogRecords, secondsLeft / 60, secondsLeft % 60);
    return text;
}

}  // namespace configcli
