// Event records as tables for scripts: CSV and JSON lines.
//
// Each record becomes one row: its time in ISO 8601 local time with the UTC
// offset, the event code, the event's name, the data byte, and one column per
// bit that the event list's detail line spells out (input bits for an input
// change, status bits for a status change; empty or null for other events).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DeviceState.h"
#include "EventDecoding.h"

namespace configcli {

using devicelink::EventRecord;

// "2013-07-01T14:05:09+02:00" in the PC's time zone; empty for a time before
// 1970 (erased log memory) or one the PC cannot convert.
std::string isoLocalTime(std::int64_t timeValue);

// The event's label without its padding and the closing " at": "System Set",
// "Input Change"; "???" for a code that names no event.
std::string eventName(int code);

// The header line and one line per record; lines end with "\n".
std::string eventsCsv(const std::vector<EventRecord>& records);
// One JSON object per line with the CSV's columns as keys.
std::string eventsJsonLines(const std::vector<EventRecord>& records);

}  // namespace configcli
