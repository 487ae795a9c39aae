/*
 * Drives one link engine for one job: run connects, then plays the connect and link ticks on two
 * fixed schedules until a stop is asked for, the port cannot be opened, or a link tick ends the
 * session. The engine reports back through the listener callbacks; exchangeDone fills m_exchange
 * while onLinkTick runs, and linkTick reads it only after that call returns. Replies that fail are
 * counted in a row and per request, and either count reaching three ends the session with
 * NoAnswer.
 */
#include "LinkSession.h"

#include <algorithm>
#include <chrono>

#include "Frames.h"

namespace configcli {

using devicelink::LinkEngine;

namespace {

// A request as the device sees it: log reads also by their address.
long requestKey(int code, const LinkEngine& engine) {
    long address = 0;
    if (code == devicelink::ReadLogRecord) {
        address = engine.downloadAddress();
    } else if (code == devicelink::ReadEvent) {
        address = engine.monitorAddress();
    }
    // Only log reads carry an address, so re-reading one record counts against that record alone;
    // a code of 5 at address 288 gives 5 * 65536 + 288 = 327968, and keys stay distinct only while
    // addresses are below 65536.
    return static_cast<long>(code) * 65536 + address;
}

}  // namespace

LinkSession::LinkSession(LinkEngine& engine, TickClock& clock) : m_engine(engine), m_clock(clock) {
    m_engine.addListener(*this);
}

LinkSession::~LinkSession() {
    m_engine.removeListener(*this);
}

void LinkSession::eventRead(const devicelink::LogEvent& event) {
    if (m_job) {
        m_job->eventRead(event);
    }
}

void LinkSession::deviceChanged(devicelink::DeviceChange change) {
    if (m_job) {
        m_job->deviceChanged(change, m_engine.device());
    }
}

void LinkSession::exchangeDone(int code, bool answered) {
    m_exchange = Exchange{code, answered};
}

SessionEnd LinkSession::run(SessionJob& job) {
    using std::chrono::milliseconds;
    m_job = &job;
    m_engine.startConnection(false);
    job.begin(m_engine);

    const TickClock::TimePoint start = m_clock.now();
    TickSchedule connectTicks(start, milliseconds(LinkEngine::kConnectTickMilliseconds));
    TickSchedule linkTicks(start, milliseconds(LinkEngine::kLinkTickMilliseconds));
    SessionEnd end = SessionEnd::Finished;
    for (;;) {
        if (stopRequested && stopRequested()) {
            end = SessionEnd::Interrupted;
            break;
        }
        const TickClock::TimePoint now = m_clock.now();
        if (connectTicks.isDue(now)) {
            const bool attempting = m_engine.connecting();
            m_engine.onConnectTick();
            connectTicks.advance(now);
            const devicelink::LinkStatus& status = m_engine.device().link;
            // Only a failed opening attempt that did not end in TimedOut is kept for
            // lastAttemptStatus.
            if (attempting && !m_engine.portOpen() &&
                status.state != devicelink::LinkState::TimedOut) {
                m_lastAttemptStatus = status;
            }
            // Neither open nor still connecting means the engine has stopped trying to open the
            // port.
            if (!m_engine.portOpen() && !m_engine.connecting()) {
                end = SessionEnd::PortNotOpened;
                break;
            }
        }
        if (linkTicks.isDue(now)) {
            const bool more = linkTick(job, end);
            linkTicks.advance(now);
            if (!more) {
                break;
            }
            updateProgress(job);
        }
        m_clock.sleepUntil(std::min(linkTicks.due(), connectTicks.due()), m_engine);
    }
    // Reached on every way out of the loop, including an interruption, so the port is released
    // each time; clearing m_job makes later callbacks reach no job.
    m_engine.shutdown();
    m_job = nullptr;
    return end;
}

// Runs one link tick with the job's part before and after it; false when the
// session ends (`end` says how).
bool LinkSession::linkTick(SessionJob& job, SessionEnd& end) {
    bool finishAfterTick = false;
    // The job is asked only when the link is quiet: port open, no reply awaited and no command
    // queued.
    if (m_engine.portOpen() && m_engine.replyWait() == 0 && m_engine.commands().count() == 0) {
        switch (job.idle(m_engine)) {
            case SessionJob::IdleAction::Finish:
                end = SessionEnd::Finished;
                return false;
            case SessionJob::IdleAction::FinishAfterTick:
                finishAfterTick = true;
                break;
            case SessionJob::IdleAction::Tick:
                break;
        }
    }
    // The key comes from the engine's state before onLinkTick, so a failure counts against the
    // request that was outstanding going into this tick.
    const long key = requestKey(m_engine.lastRequestCode(), m_engine);
    // Cleared first, so that only an exchange finished during this tick is judged, not one left
    // from an earlier tick.
    m_exchange.reset();
    m_engine.onLinkTick();
    if (finishAfterTick) {
        end = SessionEnd::Finished;
        return false;
    }
    if (!m_exchange) {
        return true;
    }
    if (!m_engine.portOpen()) {
        end = SessionEnd::LinkLost;
        return false;
    }
    const int code = m_exchange->code;
    const bool ok = m_exchange->answered;
    if (ok) {
        m_failuresInARow = 0;
    } else if (replyFailed(key)) {
        end = SessionEnd::NoAnswer;
        return false;
    }
    if (!job.replyRead(code, ok, m_engine)) {
        end = SessionEnd::JobFailed;
        return false;
    }
    return true;
}

// The per-request counts are never reset, not even by a success. For example, failures on three
// different requests in a row end the session, and so does one log address failing three times
// with successes in between.
bool LinkSession::replyFailed(long requestKey) {
    ++m_failuresInARow;
    const int failures = ++m_failuresByRequest[requestKey];
    return m_failuresInARow >= kFailuresInARow || failures >= kFailuresOfOneRequest;
}

void LinkSession::updateProgress(const SessionJob& job) {
    if (!showProgress) {
        return;
    }
    std::string text = job.progress(m_engine);
    if (text.empty()) {
        text = devicelink::statusLineText(m_engine.device().link);
    }
    // The callback runs only when the text changes, not on every tick.
    if (text != m_shownProgress) {
        m_shownProgress = text;
        showProgress(text);
    }
}

}  // namespace configcli
