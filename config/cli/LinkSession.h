// One run of the link engine for a command-line job: the two timers of the
// window played on a steady clock, Connect, and the job's requests. The job
// sees the device as the engine reports it: exchanges, events and values.
//
// The engine runs as the window runs it: onConnectTick every 1000 ms and
// onLinkTick every 120 ms, on a grid that never drifts, with a sleep until the
// next tick in between. The session watches every reply the engine reads: a
// reply that does not come, comes short, or answers another code counts as
// failed, and the job may ask again. Three failures in a row, or three of the
// same request, mean the device does not answer.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <optional>

#include "DeviceState.h"
#include "LinkEngine.h"
#include "TickClock.h"
#include "TickSchedule.h"

namespace configcli {

// What a command wants from the link. All calls come between two ticks.
class SessionJob {
public:
    enum class IdleAction {
        Tick,             // run the tick: it sends what the job pushed, or queues a poll cycle
        FinishAfterTick,  // run this one tick (it shows the clock read last), then end
        Finish,           // end now
    };

    virtual ~SessionJob() = default;
    // Connect has just queued the connection's requests.
    virtual void begin(devicelink::LinkEngine& engine) = 0;
    // The reply to a request with `code` was applied (`ok`), or did not come.
    // Returning false ends the session; failure() then says why.
    virtual bool replyRead(int code, bool ok, devicelink::LinkEngine& engine) = 0;
    // An event record the engine read, before the reply that brought it ends.
    virtual void eventRead(const devicelink::LogEvent&) {}
    // A part of the device state that a reply brought.
    virtual void deviceChanged(devicelink::DeviceChange, const devicelink::DeviceState&) {}
    // The port is open and nothing is queued or awaited.
    virtual IdleAction idle(devicelink::LinkEngine& engine) = 0;
    // What a terminal shows while the job runs; empty: the link's status.
    virtual std::string progress(const devicelink::LinkEngine&) const { return {}; }
    virtual std::string failure() const { return {}; }
};

enum class SessionEnd {
    Finished,
    PortNotOpened,  // the 18 opening attempts failed
    NoAnswer,       // the device did not answer
    LinkLost,       // the port went away during the transfer
    JobFailed,      // the job gave up (SessionJob::failure)
    Interrupted,    // a stop was asked for
};

class LinkSession : private devicelink::DeviceListener {
public:
    static constexpr int kFailuresInARow = 3;
    static constexpr int kFailuresOfOneRequest = 3;

    LinkSession(devicelink::LinkEngine& engine, TickClock& clock);
    ~LinkSession() override;
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // Asked between ticks; true ends the session at once.
    std::function<bool()> stopRequested;
    // Called with each new progress text (see SessionJob::progress).
    std::function<void(const std::string&)> showProgress;

    // Connects and runs the job to its end. The port is released afterwards.
    SessionEnd run(SessionJob& job);

    // The link's status after the last opening attempt that failed.
    const devicelink::LinkStatus& lastAttemptStatus() const { return m_lastAttemptStatus; }

private:
    bool linkTick(SessionJob& job, SessionEnd& end);
    bool replyFailed(long requestKey);
    void updateProgress(const SessionJob& job);
    void eventRead(const devicelink::LogEvent& event) override;
    void deviceChanged(devicelink::DeviceChange change) override;
    void exchangeDone(int code, bool answered) override;

    struct Exchange {
        int code;
        bool answered;
    };

    devicelink::LinkEngine& m_engine;
    SessionJob* m_job = nullptr;
    std::optional<Exchange> m_exchange;  // the one the tick under way finished
    TickClock& m_clock;
    int m_failuresInARow = 0;
    std::map<long, int> m_failuresByRequest;
    devicelink::LinkStatus m_lastAttemptStatus;
    std::string m_shownProgress;
};

}  // namespace configcli
