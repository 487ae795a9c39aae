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

DecodedEvent decodeEvent(std::span<const int, kEventRecordLength> record);

// The fixed-width label of an event code, " ??? " for codes that name none.
std::string eventLabel(int code);

}  // namespace devicelink
