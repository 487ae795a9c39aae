// One record of the device's event log turned into the lines of the event list.
//
// A record is 6 bytes: the time (32-bit little-endian seconds since 1970), the
// event code and a data byte (input bits for an input change, status bits for a
// status change).
#pragma once

#include <span>
#include <string>

namespace devicelink {

inline constexpr int kEventRecordLength = 6;

struct DecodedEvent {
    std::string mainLine;    // "Event = ", the event's label, date and time
    std::string detailLine;  // the bits of an input or status change; else empty
    bool listed = false;     // the code is a known event (1 to 20)
};

// The event codes whose data byte the detail line spells out.
inline constexpr int kInputChangeEvent = 8;
inline constexpr int kStatusChangeEvent = 9;

// One bit of that data byte: its mask, a name for tables, and the words the
// detail line uses for it set and clear.
struct EventBit {
    int mask;
    const char* column;
    const char* set;
    const char* clear;
};

// The bits in the order the detail lines give them; the status line leaves
// bit 3 out.
std::span<const EventBit> inputChangeBits();
std::span<const EventBit> statusChangeBits();

DecodedEvent decodeEvent(std::span<const int, kEventRecordLength> record);

// The fixed-width label of an event code, " ??? " for codes that name none.
std::string eventLabel(int code);

}  // namespace devicelink
