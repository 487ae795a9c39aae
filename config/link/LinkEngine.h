// The link engine: keeps the configuration tool talking to the device.
//
// Two timers drive it. The connect timer (every 1000 ms) calls onConnectTick,
// which opens and configures the port while a connection attempt runs. The link
// timer (every 120 ms) calls onLinkTick, which sends one queued command, reads
// its reply two ticks later and applies it to the window; when nothing is queued
// it queues a poll cycle of its own (log pointer, status, clock, status, and the
// fluid calibration progress while "Fluid Cal" is checked).
//
// Buttons never touch the port: they push codes onto commands() and the engine
// works them off. The engine reads and writes the window only through
// DialogControls, never shows a message box and never waits beyond the line
// break, so both handlers may run from any timer callback, also while a modal
// box is open. Everything runs on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CommandStack.h"
#include "DialogControls.h"
#include "EventDecoding.h"
#include "Frames.h"
#include "LinkPort.h"

namespace devicelink {

class LinkEngine {
public:
    static constexpr int kLinkTickMilliseconds = 120;
    static constexpr int kConnectTickMilliseconds = 1000;
    static constexpr int kConnectAttemptSeconds = 18;
    static constexpr int kLogPointerReadsOnConnect = 52;
    static constexpr int kLogSize = 8160;  // bytes of event memory, 1360 records

    // `portRegistryPath` names the file that maps COM numbers to devices (the
    // registry's default when empty). The port number is taken from
    // window.fields().commPort at each opening attempt.
    explicit LinkEngine(DialogControls& window, std::string portRegistryPath = {});
    // Talks through `port`, which must outlive the engine, instead of a port of
    // its own: a fuzz target plays the device through a fake line.
    LinkEngine(DialogControls& window, LinkPort& port);
    ~LinkEngine();
    LinkEngine(const LinkEngine&) = delete;
    LinkEngine& operator=(const LinkEngine&) = delete;

    // Timer handlers.
    void onLinkTick();
    void onConnectTick();

    // The Connect/Close button's engine side. The window picks one by state:
    // portOpen() -> closePort() after the user confirms; connecting() ->
    // stopConnecting(); otherwise startConnection().
    //
    // Empties the queue, forgets a reply still awaited from a port closed
    // before, resets the event monitor, queues the connection's
    // requests (with five StartFluidCal when `fluidCal`), sets the fluid
    // calibration bar to 0 and allows 18 seconds of opening attempts.
    void startConnection(bool fluidCal);
    // Stops the attempts: "STATUS: Link is stopped".
    void stopConnecting();
    // Closes the open port: "STATUS: Link is stopped", button "Connect", fluid
    // calibration bar 0. A reply still awaited from it is forgotten: the user
    // stopped the link, and the status line stays saying so.
    void closePort();
    // The window is going away: stops attempts and releases the port.
    void shutdown();

    // Get All: empties the event list and downloads the log from address 0.
    // False, and nothing changed, when the store of requests is full.
    [[nodiscard]] bool startDownload();

    // Where buttons queue their requests, each button's as one sequence.
    CommandStack& commands() { return m_commands; }
    const CommandStack& commands() const { return m_commands; }

    // Write and Read show their transfer on the transfer progress bar; the engine
    // advances it by 5 per link tick and clears the flag when it is full.
    void setTxBusy(bool busy) { m_txBusy = busy; }
    void setRxBusy(bool busy) { m_rxBusy = busy; }
    bool txBusy() const { return m_txBusy; }
    bool rxBusy() const { return m_rxBusy; }

    // State for the window and the reports.
    bool portOpen() const { return m_portOpen; }
    bool connecting() const { return m_connecting; }
    int attemptSeconds() const { return m_attemptSeconds; }
    int replyWait() const { return m_replyWait; }
    const std::string& firmwareRev() const { return m_firmwareRev; }  // "1vXX" until read
    std::optional<std::int64_t> deviceClock() const { return m_deviceClock; }
    std::int64_t serviceDate() const { return m_serviceDate; }
    std::optional<int> statusByte() const { return m_statusByte; }
    bool monitorStart() const { return m_monitorStart; }
    int monitorNext() const { return m_monitorNext; }
    int monitorAddress() const { return m_monitorAddress; }
    int downloadAddress() const { return m_downloadAddress; }
    const RequestFrame& requestFrame() const { return m_requestFrame; }
    const ReplyFrame& replyFrame() const { return m_replyFrame; }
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
    void appendEventLines(const DecodedEvent& event);
    void advanceTransferProgress(bool& busy);
    void showLinkLive();
    void resetMonitor();

    DialogControls& m_window;
    std::unique_ptr<LinkPort> m_ownPort;  // unless a port was given
    LinkPort& m_port;
    CommandStack m_commands;
    int m_replyWait = 0;
    RequestFrame m_requestFrame{};
    ReplyFrame m_replyFrame{};
    bool m_portOpen = false;
    bool m_connecting = false;
    int m_attemptSeconds = 0;
    std::optional<int> m_statusByte;
    bool m_monitorStart = true;
    int m_monitorNext = 0;
    int m_monitorAddress = 0;
    int m_downloadAddress = 0;
    std::optional<std::int64_t> m_deviceClock;  // unknown until the first ReadClock reply
    std::int64_t m_serviceDate = 0;             // the PC's time at start-up until read
    std::string m_firmwareRev = "1vXX";
    char m_nameBuffer[17] = {};
    bool m_txBusy = false;
    bool m_rxBusy = false;
    std::string m_lastOpenFailure;
};

// Status line texts.
inline constexpr const char* kStatusAttempting = "STATUS: Attempting Connection";
inline constexpr const char* kStatusConfigFailed = "STATUS: Port Config Failed";
inline constexpr const char* kStatusPortOpen = "STATUS: Port Open";
inline constexpr const char* kStatusTimedOut = "STATUS: Port Open timed out";
inline constexpr const char* kStatusNoReply = "STATUS: Error- No Status from kelo";
inline constexpr const char* kStatusNotConnected = "STATUS: Not connected";
inline constexpr const char* kStatusStopped = "STATUS: Link is stopped";
inline constexpr const char* kStatusLivePrefix = "STATUS: Link is live  (Firmware Rev = ";

}  // namespace devicelink
