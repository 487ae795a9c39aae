// The frames of the device link: command codes, the status byte, the request
// builder and the reply layouts that carry the settings record.
//
// A request is 12 bytes: 00 00, the command code, then a payload that depends on
// the code. A reply carries the code of the read it answers in byte 2. Numbers
// are little-endian. Odd codes read, even codes write.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "LinkPort.h"
#include "SettingsRecord.h"

namespace devicelink {

enum CommandCode : int {
    ReadStatus = 1,
    ReadSettings = 3,
    WriteSettings = 4,
    ReadEvent = 5,
    ReadTimers = 7,
    WriteTimers = 8,
    ReadNameFirstHalf = 9,
    WriteNameFirstHalf = 10,
    ReadNameSecondHalf = 11,
    WriteNameSecondHalf = 12,
    ReadServiceDate = 13,
    WriteServiceDate = 14,
    ReadClock = 15,
    WriteClock = 16,
    ReadLogPointer = 17,
    ReadFirmwareRev = 19,
    ReadLogRecord = 21,
    ReadFluidCal = 23,
    StartFluidCal = 24,
};

// Bits of the status byte (byte 7 of a ReadStatus reply).
namespace StatusByte {
inline constexpr int kBattOk = 0x01;
inline constexpr int kMainsOk = 0x02;
inline constexpr int kReady = 0x04;
inline constexpr int kHeat = 0x08;
inline constexpr int kHtError = 0x10;
inline constexpr int kLowOk = 0x20;
inline constexpr int kFluidOk = 0x40;
inline constexpr int kSysOk = 0x80;

struct Lamp {
    int mask;
    const char* caption;  // as the window labels the lamp
};
// The eight status lamps in the window's order.
inline constexpr Lamp kLamps[] = {
    {kBattOk, "BattOk"},   {kMainsOk, "MainsOk"}, {kReady, "Ready"},     {kHeat, "Heat"},
    {kHtError, "HtError"}, {kLowOk, "LowOk"},     {kFluidOk, "FluidOk"}, {kSysOk, "SysOk"},
};
}  // namespace StatusByte

// Bits of the mode block's contact byte: set when the contact is NOT as named.
namespace ContactFlags {
inline constexpr int kAuxOutNormallyOpen = 0x80;
inline constexpr int kTrigRelayNormallyOpen = 0x40;
inline constexpr int kMainFaultNormallyOpen = 0x30;  // two bits, read back by 0x10
inline constexpr int kAuxOutNonLatching = 0x08;
inline constexpr int kTrigRelayNonLatching = 0x04;
inline constexpr int kMainFaultNonLatching = 0x03;  // two bits, read back by 0x01
}  // namespace ContactFlags

// Bits of the mode block's option byte.
namespace OptionFlags {
inline constexpr int kFanModeMask = 0xF0;
inline constexpr int kFaultSuppress = 0x04;
inline constexpr int kVoltageApplied = 0x02;
inline constexpr int kPowerSave = 0x01;
}  // namespace OptionFlags

inline constexpr int kNameHalfLength = 8;

using RequestFrame = Frame;
using ReplyFrame = Frame;

// What a request carries besides its code.
struct RequestSources {
    int monitorAddress = 0;   // log address for ReadEvent
    int downloadAddress = 0;  // log address for ReadLogRecord
    std::int64_t pcTime = 0;  // the PC's time value for WriteClock and WriteServiceDate
    // The settings, timers and name that the writes send.
    const SettingsRecord* settings = nullptr;
};

// Fills `frame` for `code`. Byte 2 already holds the code. Bytes a code does
// not define keep what the previous frame left there, as the device expects
// nothing of them. The writes of settings, timers and name need
// `sources.settings`.
void buildRequest(int code, RequestFrame& frame, const RequestSources& sources);

// The contact byte of the settings request.
int contactFlags(const SettingsRecord& settings);

// Reply bytes 3 to 8 of ReadSettings: the modes, contacts and options.
void decodeModeBlock(std::span<const int, 6> modeBlock, SettingsRecord& settings);
// Reply bytes 3 to 6 of ReadTimers: address, Retrig, BackStop, Run.
void decodeTimers(std::span<const int, 4> timers, SettingsRecord& settings);
// Reply bytes 3 to 10 of a name read: eight characters, taken as they are.
std::string decodeNameHalf(std::span<const int, kNameHalfLength> characters);

}  // namespace devicelink
