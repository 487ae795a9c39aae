// What each command asks of the link, as the window's buttons would ask it.
#pragma once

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

// "Reading the event log: 412 of at most 1360 records, about 3:47 left"
std::string downloadProgressText(int recordsRead);

}  // namespace configcli
