// What each command asks of the link, as the window's buttons would ask it.
#pragma once

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EventTable.h"
#include "LinkSession.h"

namespace configcli {

// The lines the window's event list shows for the events read.
struct EventLines {
    void add(const devicelink::DecodedEvent& event) {
        lines.push_back(event.mainLine);
        if (!event.detailLine.empty()) {
            lines.push_back(event.detailLine);
        }
    }
    std::vector<std::string> lines;
};

// status: Connect, then the first full poll cycle, so that the clock read in
// it is shown. Reads of the connection that failed are asked again first.
class StatusJob : public SessionJob {
public:
    void begin(devicelink::LinkEngine&) override {}
    bool replyRead(int code, bool ok, devicelink::LinkEngine& engine) override;
    IdleAction idle(devicelink::LinkEngine& engine) override;

private:
    std::set<int> m_read;
    bool m_firstNameHalf = false;
    bool m_name = false;
};

// events: Connect, until the event monitor has fetched the newest events. An
// event whose reply does not come cannot be asked for again (the monitor has
// moved on), so the job then fails rather than give an incomplete list.
class NewestEventsJob : public SessionJob {
public:
    void begin(devicelink::LinkEngine&) override {}
    bool replyRead(int code, bool ok, devicelink::LinkEngine& engine) override;
    IdleAction idle(devicelink::LinkEngine& engine) override;
    void eventRead(const devicelink::LogEvent& event) override;
    std::string failure() const override { return m_failure; }

    const std::vector<EventRecord>& records() const { return m_records; }
    const std::vector<std::string>& lines() const { return m_lines.lines; }

private:
    std::vector<EventRecord> m_records;
    EventLines m_lines;
    bool m_caughtUp = false;
    std::string m_failure;
};

// events --all: Get All on a fresh connection, nothing else queued. A record
// whose reply does not come is asked for again.
class FullLogJob : public SessionJob {
public:
    void begin(devicelink::LinkEngine& engine) override;
    bool replyRead(int code, bool ok, devicelink::LinkEngine& engine) override;
    IdleAction idle(devicelink::LinkEngine& engine) override;
    std::string progress(const devicelink::LinkEngine& engine) const override;
    void eventRead(const devicelink::LogEvent& event) override;

    const std::vector<EventRecord>& records() const { return m_records; }
    const std::vector<std::string>& lines() const { return m_lines.lines; }

private:
    std::vector<EventRecord> m_records;
    EventLines m_lines;
    bool m_complete = false;
};

// set-clock and set-service: Set Date or Set Service on a fresh connection,
// then the clock and the service date read back.
class SetTimeJob : public SessionJob {
public:
    explicit SetTimeJob(int writeCode) : m_writeCode(writeCode) {}
    void begin(devicelink::LinkEngine& engine) override;
    bool replyRead(int code, bool ok, devicelink::LinkEngine& engine) override;
    IdleAction idle(devicelink::LinkEngine& engine) override;

private:
    int m_writeCode;
    bool m_written = false;
    bool m_clockReadBack = false;
    bool m_serviceDateReadBack = false;
};

// settings: Read on a fresh connection (the service date, settings, name and
// timers, nothing else), each read asked again until it is answered.
class SettingsJob : public SessionJob {
public:
    void begin(devicelink::LinkEngine& engine) override;
    bool replyRead(int code, bool ok, devicelink::LinkEngine& engine) override;
    IdleAction idle(devicelink::LinkEngine& engine) override;

private:
    std::set<int> m_read;
    bool m_firstNameHalf = false;
    bool m_name = false;
};

// apply: Write on a fresh connection, with the file's settings as the
// window's fields (the engine takes them from its RequestValues): the writes
// once, then the read-backs, each asked again until it is answered.
class ApplyJob : public SessionJob {
public:
    void begin(devicelink::LinkEngine& engine) override;
    bool replyRead(int code, bool ok, devicelink::LinkEngine& engine) override;
    IdleAction idle(devicelink::LinkEngine& engine) override;

private:
    std::set<int> m_readBack;
    bool m_firstNameHalf = false;
    bool m_name = false;
};

enum class WatchFormat { Text, Json };

// watch: Connect without the connection's reads and without fetching the
// events logged before, then poll as the window does, for as long as it runs.
// The status when first read and whenever it changes, and each event logged
// after the start, go to `out` as one line each, at once.
class WatchJob : public SessionJob {
public:
    WatchJob(std::FILE* out, WatchFormat format) : m_out(out), m_format(format) {}
    void begin(devicelink::LinkEngine& engine) override;
    bool replyRead(int, bool, devicelink::LinkEngine&) override { return m_failure.empty(); }
    IdleAction idle(devicelink::LinkEngine&) override { return IdleAction::Tick; }
    void eventRead(const devicelink::LogEvent& event) override;
    void deviceChanged(devicelink::DeviceChange change,
                       const devicelink::DeviceState& device) override;
    // Lines that could not be written (a closed pipe): the watch ends.
    std::string failure() const override { return m_failure; }

private:
    void print(const std::string& line);

    std::FILE* m_out;
    WatchFormat m_format;
    std::optional<int> m_shownStatus;
    std::optional<int> m_firstLogPointer;  // events before it were logged before the watch
    std::string m_failure;
};

// "Status BattOk on, MainsOk on, ..." or its JSON object, without line end.
std::string statusLine(int statusByte, WatchFormat format);

// "Reading the event log: 412 of at most 1360 records, about 3:47 left"
std::string downloadProgressText(int recordsRead);

}  // namespace configcli
