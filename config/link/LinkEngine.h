// The link engine: keeps the configuration tool talking to the device, and
// keeps what it learns as values (DeviceState).
//
// Two timers drive it. The connect timer (every 1000 ms) calls onConnectTick,
// which opens and configures the port while a connection attempt runs. The link
// timer (every 120 ms) calls onLinkTick, which sends one queued request, reads
// its reply two ticks later and takes its values into the device state; when
// nothing is queued it queues a poll cycle of its own (log pointer, status,
// clock, status, and the fluid calibration progress while it is followed).
//
// Front ends never touch the port: they push requests onto commands() and
// the engine works them off. When it builds a write, or opens the port, the
// engine asks the front end for the values to use then (RequestValues), so
// that a field changed after the click still goes out as changed. It tells
// its listeners of every change and every event read. It never shows a
// message and never waits beyond the line break, so both handlers may run
// from any timer callback, also while a modal box is open. Everything runs on
// one thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CommandStack.h"
#include "DeviceState.h"
#include "EventDecoding.h"
#include "Frames.h"
#include "LinkPort.h"

namespace devicelink {

// What the engine takes from its front end at the moment it needs it.
class RequestValues {
public:
    virtual ~RequestValues() = default;
    // The COM number, at each opening attempt.
    virtual int portNumber() = 0;
    // The settings, timers and name to send, when a write of them is built.
    virtual SettingsRecord settingsToWrite() = 0;
};

// Values set once: for programs without a window.
class FixedRequestValues : public RequestValues {
public:
    explicit FixedRequestValues(int port, SettingsRecord settings = factorySettings())
        : port(port), settings(std::move(settings)) {}
    int portNumber() override { return port; }
    SettingsRecord settingsToWrite() override { return settings; }

    int port;
    SettingsRecord settings;
};

class LinkEngine {
public:
    static constexpr int kLinkTickMilliseconds = 120;
    static constexpr int kConnectTickMilliseconds = 1000;
    static constexpr int kConnectAttemptSeconds = 18;
    static constexpr int kLogPointerReadsOnConnect = 52;
    static constexpr int kLogSize = 8160;  // bytes of event memory, 1360 records

    // `portRegistryPath` names the file that maps COM numbers to devices (the
    // registry's default when empty).
    explicit LinkEngine(RequestValues& values, std::string portRegistryPath = {});
    // Talks through `port`, which must outlive the engine, instead of a port of
    // its own: a fuzz target plays the device through a fake line.
    LinkEngine(RequestValues& values, LinkPort& port);
    ~LinkEngine();
    LinkEngine(const LinkEngine&) = delete;
    LinkEngine& operator=(const LinkEngine&) = delete;

    // Listeners must outlive the engine or remove themselves first.
    void addListener(DeviceListener& listener);
    void removeListener(DeviceListener& listener);

    // Timer handlers.
    void onLinkTick();
    void onConnectTick();

    // The Connect/Close button's engine side. The window picks one by state:
    // portOpen() -> closePort() after the user confirms; connecting() ->
    // stopConnecting(); otherwise startConnection().
    //
    // Empties the queue, forgets a reply still awaited from a port closed
    // before, resets the event monitor, queues the connection's requests (with
    // five StartFluidCal when `fluidCal`), sets the fluid calibration progress
    // to 0 and allows 18 seconds of opening attempts.
    void startConnection(bool fluidCal);
    // Stops the attempts: the link is stopped.
    void stopConnecting();
    // Closes the open port; the fluid calibration progress goes to 0. A reply
    // still awaited from it is forgotten: the user stopped the link, and the
    // status stays saying so.
    void closePort();
    // The front end is going away: stops attempts and releases the port.
    void shutdown();

    // Get All: downloads the log from address 0. False, and nothing queued,
    // when the store of requests is full.
    [[nodiscard]] bool startDownload();

    // How many of the newest events the monitor fetches when a connection
    // starts: 50, as the window lists them; 0 follows only the events logged
    // from then on.
    void setMonitorBacklog(int events) { m_monitorBacklogEvents = events; }
    static constexpr int kMonitorBacklogEvents = 50;

    // Whether the fluid calibration is followed (the Fluid Cal box). The
    // engine clears it when the device reports the calibration done.
    void setFluidCal(bool followed);

    // Where front ends queue their requests, each button's as one sequence.
    CommandStack& commands() { return m_commands; }
    const CommandStack& commands() const { return m_commands; }

    // Write and Read show their transfer progress; the engine advances it by
    // 5 per link tick and clears the flag when it is full.
    void setTxBusy(bool busy) { m_txBusy = busy; }
    void setRxBusy(bool busy) { m_rxBusy = busy; }
    bool txBusy() const { return m_txBusy; }
    bool rxBusy() const { return m_rxBusy; }

    const DeviceState& device() const { return m_device; }
    bool portOpen() const { return m_device.portOpen; }
    bool connecting() const { return m_device.connecting; }
    const std::string& firmwareRev() const { return m_device.firmwareRev; }

    // The exchange under way, for tests and tools that wait on the line.
    int attemptSeconds() const { return m_attemptSeconds; }
    int replyWait() const { return m_replyWait; }
    bool monitorStart() const { return m_monitorStart; }
    int monitorNext() const { return m_monitorNext; }
    int monitorAddress() const { return m_monitorAddress; }
    int downloadAddress() const { return m_downloadAddress; }
    // The code of the request sent last.
    int lastRequestCode() const { return m_requestFrame[2]; }
    const LinkPort& port() const { return m_port; }
    // Why the last opening attempt of this connection failed (LinkPort::
    // openFailure); empty when none failed or the port opened since.
    const std::string& lastOpenFailure() const { return m_lastOpenFailure; }

private:
    void sendNext();
    void receiveReply();
    void handleReplyFailure();
    void applyReply();
    void queuePollCycle();
    void monitorStep(int logPointer);
    void downloadStep();
    void fluidCalStep(int progress);
    void reportEvent(LogEvent::Source source, int address);
    void advanceTransferProgress(bool& busy);
    void setLink(LinkStatus status);
    void setPortOpen(bool open);
    void resetMonitor();
    void report(DeviceChange change);

    RequestValues& m_values;
    std::unique_ptr<LinkPort> m_ownPort;  // unless a port was given
    LinkPort& m_port;
    std::vector<DeviceListener*> m_listeners;
    DeviceState m_device;
    CommandStack m_commands;
    int m_replyWait = 0;
    RequestFrame m_requestFrame{};
    ReplyFrame m_replyFrame{};
    int m_attemptSeconds = 0;
    int m_monitorBacklogEvents = kMonitorBacklogEvents;
    bool m_monitorStart = true;
    int m_monitorNext = 0;
    int m_monitorAddress = 0;
    int m_downloadAddress = 0;
    std::optional<std::int64_t> m_clockRead;  // the last ReadClock reply
    std::string m_nameFirstHalf = std::string(kNameHalfLength, '\0');
    bool m_txBusy = false;
    bool m_rxBusy = false;
    std::string m_lastOpenFailure;
};

}  // namespace devicelink
