// The frames of the device link: command codes, the status byte, the request
// builder and the reply layouts that carry settings into the window.
//
// A request is 12 bytes: 00 00, the command code, then a payload that depends on
// the code. A reply carries the code of the read it answers in byte 2. Numbers
// are little-endian. Odd codes read, even codes write.
#pragma once

#include <cstdint>
#include <span>

#include "DialogControls.h"
#include "LinkPort.h"

namespace devicelink {

enum CommandCode : int {
    ReadStatus = 1,
    ReadSettings = 3,
    WriteSettings = 4,
    ReadEvent = 5,
    ReadTimers = 7,
    WriteTimers = 8,
    ReadName1 = 9,
    WriteName1 = 10,
    ReadName2 = 11,
    WriteName2 = 12,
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
}  // namespace StatusByte

// Bits of the mode block's contact byte: set when the named box is NOT checked.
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

using RequestFrame = Frame;
using ReplyFrame = Frame;

// What a request takes from outside the window.
struct RequestSources {
    int monitorAddress = 0;   // log address for ReadEvent
    int downloadAddress = 0;  // log address for ReadLogRecord
    std::int64_t pcTime = 0;  // the PC's time value for WriteClock and WriteServiceDate
};

// Fills `frame` for `code` from the window's controls and data fields. Byte 2
// already holds the code. Bytes a code does not define keep what the previous
// frame left there, as the device expects nothing of them.
void buildRequest(int code, RequestFrame& frame, DialogControls& window,
                  const RequestSources& sources);

// The contact byte built from the six relay check boxes.
int contactFlagsFromWindow(const DialogControls& window);

// Marks or clears the eight status indicators; only the low 8 bits count.
void applyStatus(int statusByte, DialogControls& window);
// Reply bytes 3 to 8 of ReadSettings into the mode combos and check boxes.
void applyModeBlock(std::span<const int, 6> modeBlock, DialogControls& window);
// Reply bytes 3 to 6 of ReadTimers into the data fields and their edits.
void applyTimers(std::span<const int, 4> timers, DialogControls& window);

}  // namespace devicelink
