// A running Kelo device as its serial link sees it from outside.
//
// It takes 12-byte requests (00 00, a command code, a payload) and answers with
// 12-byte replies that carry the same code: status, settings (mode block), timers,
// the 16-character machine name in two halves, the firmware revision, a clock
// that ticks, the service date, the event log with its pointer, and the fluid
// calibration progress. Numbers are little-endian. This is written from the
// device's side of the wire and shares no code with the configuration tool, so
// that each checks the other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace devicesim {

inline constexpr std::size_t kFrameSize = 12;
using Request = std::array<std::uint8_t, kFrameSize>;

// Misbehaviour a test can switch on.
enum class Fault {
    None,
    Silence,           // no answer at all
    ShortReply,        // only the first 5 bytes of the answer
    UnknownReplyCode,  // a full answer whose code no request has
    HangUp,            // the line goes dead instead of answering
};

struct Answer {
    std::vector<std::uint8_t> bytes;  // empty when the device stays silent
    bool hangUp = false;
};

// Event codes the device writes itself.
namespace EventCode {
inline constexpr std::uint8_t SystemSet = 1;
inline constexpr std::uint8_t SystemUnset = 2;
inline constexpr std::uint8_t Activation = 3;
inline constexpr std::uint8_t Retrigger = 4;
inline constexpr std::uint8_t ActivationEnd = 5;
inline constexpr std::uint8_t InputChange = 8;
inline constexpr std::uint8_t StatusChange = 9;
inline constexpr std::uint8_t TestActivation = 11;
inline constexpr std::uint8_t PowerUp = 16;
inline constexpr std::uint8_t ServiceReset = 17;
inline constexpr std::uint8_t TimeSet = 18;
}  // namespace EventCode

class DeviceModel {
public:
    static constexpr int kLogSize = 8160;  // bytes of event memory
    static constexpr int kRecordSize = 6;  // time (4), code, data
    static constexpr std::uint8_t kUnknownReplyCode = 0x3F;

    // Seconds since 1970 of the world outside; the device clock runs from it.
    using WorldClock = std::function<std::int64_t()>;

    explicit DeviceModel(WorldClock worldClock = {});

    Answer answer(const Request& request);

    // Misbehave for the next `requests` requests (negative: until set back to None).
    void setFault(Fault fault, int requests = -1);
    Fault fault() const { return m_fault; }

    // Settings as the device keeps them.
    std::array<std::uint8_t, 6> modeBlock = {0x00, 0x01, 0x00, 0x00, 0x0F, 0x12};
    std::array<std::uint8_t, 4> timers = {2, 0, 15, 10};  // address, retrig, backstop, run
    std::string name = "Kelo Demo Unit";                  // up to 16 characters
    std::string firmwareRev = "3v07";                     // up to 8 characters
    std::uint8_t status = 0xC7;
    std::uint32_t serviceDate = 0;
    int fluidCalStep = 10;  // percent gained per progress read while calibrating

    std::uint32_t clock() const;
    void setClock(std::uint32_t timeValue);

    // The event log: records at addresses 0, 6, 12, ...; erased memory reads 0xFF.
    int logPointer() const { return m_logPointer; }
    void setLogPointer(int address) { m_logPointer = address; }
    // Stores a record at the pointer and moves it on, wrapping at the end.
    void addEvent(std::uint32_t time, std::uint8_t code, std::uint8_t data = 0);
    void writeRecord(int address, std::uint32_t time, std::uint8_t code, std::uint8_t data = 0);
    void clearLog();
    // A few dozen events over the ten days before `now`: sets and unsets, input
    // and status changes, a power cut, a test and a real activation; the
    // service date becomes the service visit among them.
    void seedLog(std::uint32_t now);

    int fluidCalProgress() const { return m_fluidCalProgress; }
    bool fluidCalRunning() const { return m_fluidCalRunning; }

private:
    std::vector<std::uint8_t> reply(const Request& request);
    std::array<std::uint8_t, kRecordSize> record(int address) const;

    WorldClock m_worldClock;
    std::int64_t m_clockOffset = 0;
    std::array<std::uint8_t, kLogSize> m_log{};
    int m_logPointer = 0;
    int m_fluidCalProgress = 100;
    bool m_fluidCalRunning = false;
    Fault m_fault = Fault::None;
    int m_faultRequests = -1;
};

}  // namespace devicesim
