// The device as the link knows it: typed values that the engine keeps and
// reports to whoever listens (the window, the command line, the demo).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "EventDecoding.h"
#include "SettingsRecord.h"

namespace devicelink {

// Where the link stands, as the status line says it.
enum class LinkState {
    Stopped,       // "STATUS: Link is stopped"
    Attempting,    // opening attempts run; secondsRemaining counts them down
    ConfigFailed,  // the port opened but did not take the line settings
    PortOpen,      // open, nothing answered yet
    TimedOut,      // the attempts are over; openFailure says why the last failed
    Live,          // the last reply came whole
    NoReply,       // the last reply did not come
    NotConnected,  // the port went away
};

struct LinkStatus {
    LinkState state = LinkState::Stopped;
    int secondsRemaining = 0;  // Attempting
    std::string openFailure;   // TimedOut: empty when the port opened or none failed
    std::string firmwareRev;   // Live: the revision known when the reply came
    bool operator==(const LinkStatus&) const = default;
};

// The status line's text for `status`.
std::string statusLineText(const LinkStatus& status);
// "Time:07/01/13 14:05:09"; empty when no clock was read.
std::string clockText(std::optional<std::int64_t> clock);
// "Next due " and the date a year after the last service; only "Next due "
// while it is unknown or unset (before 1970).
std::string serviceDueText(std::optional<std::int64_t> serviceDate);

inline constexpr char kUnknownFirmwareRev[] = "1vXX";

struct DeviceState {
    LinkStatus link;
    bool portOpen = false;
    bool connecting = false;
    std::optional<int> statusByte;  // the StatusByte bits, unknown until read
    // The settings as last read: each part (modes, timers, name) holds the
    // factory values until its reply came.
    SettingsRecord settings = factorySettings();
    // The device's clock as read in the previous poll cycle: a poll cycle
    // brings the value read in the one before it, as the window shows it.
    std::optional<std::int64_t> clock;
    std::optional<std::int64_t> serviceDate;  // the last service, unknown until read
    std::string firmwareRev = kUnknownFirmwareRev;
    std::optional<int> logPointer;  // where the next event will be written
    int transferProgress = 0;       // 0 to 100 while Write or Read runs
    bool fluidCal = false;          // fluid calibration is followed
    int fluidCalProgress = 0;       // 0 to 99 as the device reports it
};

// The part of the state a report is about.
enum class DeviceChange {
    Link,       // link status
    PortOpen,   // portOpen and connecting
    Status,     // statusByte (reported for every status reply)
    ModeBlock,  // modes, contacts and options of the settings
    Timers,     // address and timers of the settings
    Name,       // the name of the settings
    Clock,      // the clock of the previous poll cycle (at each cycle's start)
    ServiceDate,
    FirmwareRev,
    LogPointer,
    TransferProgress,
    FluidCal,  // fluidCal and fluidCalProgress
};

using EventRecord = std::array<int, kEventRecordLength>;

// An event record read from the log, decoded.
struct LogEvent {
    enum class Source {
        Monitor,   // one of the newest, fetched while the link is live
        Download,  // from Get All, in log order
    };
    Source source = Source::Monitor;
    int address = 0;  // where in the log
    EventRecord record{};
    DecodedEvent decoded;
};

// Told of every change while it happens, between the engine's steps; the
// state is consistent when called. Every reply that carries a part reports it,
// also when its value stayed the same.
class DeviceListener {
public:
    virtual ~DeviceListener() = default;
    virtual void deviceChanged(DeviceChange) {}
    virtual void eventRead(const LogEvent&) {}
    // The exchange of the request `code` is over: `answered` when a whole
    // reply to that code came.
    virtual void exchangeDone(int /*code*/, bool /*answered*/) {}
};

}  // namespace devicelink
