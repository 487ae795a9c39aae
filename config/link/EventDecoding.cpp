/*
 * Turns one six-byte event-log record into the text lines of the event list. decodeEvent takes the
 * time from bytes 0 to 3, the event code from byte 4 and the data byte from byte 5. It looks the
 * label up by code and appends the date and time from TimeText. For codes 8 and 9 it also spells
 * out the data byte bit by bit from one of two tables, which the header exposes so that other code
 * can list the same bits in the same order.
 */
#include "EventDecoding.h"

#include <array>

#include "TimeText.h"

namespace devicelink {

namespace {

// Fixed-width labels; the widths differ from code to code and are kept as the
// device's users know them.
constexpr std::array<const char*, 21> kLabels = {
    " ??? ",
    "System Set at             ",
    "System Unset at           ",
    "System Activation at      ",
    "System Retriger at        ",
    "System Activation End at  ",
    "System Power-Down at      ",
    "Raruzevizov Activation at ",
    "Input Change at           ",
    "Status Change at           ",
    "Panic Activation at       ",
    "Test Activation at        ",
    "Battery Save Mode at        ",
    "Brown-out on 12V at        ",
    "SAI Mode Started at       ",
    "SAI Mode Ended at        ",
    "System Power-Up at       ",
    "Service Reset at         ",
    "System Time set at         ",
    "Log End at         ",
    "Aux Power off at         ",
};

// From bit 7 down to bit 0.
constexpr std::array<EventBit, 8> kInputBits = {{
    {0x80, "smoke", "smoke on,", "smoke off,"},
    {0x40, "set", "set on,", "set off,"},
    {0x20, "fire", "fire on,", "fire off,"},
    {0x10, "aux_in", "aux-in on,", "aux-in off,"},
    {0x08, "test", "test on,", "test off,"},
    {0x04, "case_closed", "Case closed,", "Case open,"},
    {0x02, "cs", "CS on,", "CS off,"},
    {0x01, "pir", "PIR on,", "PIR off"},
}};

// From bit 0 up; bit 3 is not shown.
constexpr std::array<EventBit, 7> kStatusBits = {{
    {0x01, "battery", "Bat on,", "Bat off,"},
    {0x02, "mains", "Mains on,", "Mains off,"},
    {0x04, "ready", "Ready on,", "Ready off,"},
    {0x10, "temp_error", "Temp-err on,", "Temp-err off,"},
    {0x20, "low_fluid", "Low flu on,", "Low flu off,"},
    {0x40, "no_fluid", "No flu on,", "No flu off,"},
    {0x80, "system_ok", "Sys ok,", "Sys fault"},
}};

// Starts from the heading and appends, in table order, the set or clear word of each bit. The
// words carry their own commas, so nothing is added between them. For example, input data 0x85
// gives "smoke on," for 0x80, "set off," for 0x40 and so on down to "PIR on," for 0x01.
std::string spellBits(const char* heading, std::span<const EventBit> bits, int data) {
    std::string text = heading;
    for (const EventBit& bit : bits) {
        text += (data & bit.mask) != 0 ? bit.set : bit.clear;
    }
    return text;
}

}  // namespace

std::span<const EventBit> inputChangeBits() {
    return kInputBits;
}

std::span<const EventBit> statusChangeBits() {
    return kStatusBits;
}

std::string eventLabel(int code) {
    return code >= 1 && code < static_cast<int>(kLabels.size()) ? kLabels[code] : kLabels[0];
}

DecodedEvent decodeEvent(std::span<const int, kEventRecordLength> record) {
    const std::int64_t time = timeValueFromBytes(record[0], record[1], record[2], record[3]);
    // Masking keeps only the low byte, so the code and data are always 0 to 255 whatever the ints
    // hold.
    const int code = record[4] & 0xFF;
    const int data = record[5] & 0xFF;

    DecodedEvent event;
    event.listed = code >= 1 && code < static_cast<int>(kLabels.size());
    // The label's trailing blanks lead straight into the date. A time before 1970 still yields a
    // line, with dashes in place of the date and time.
    event.mainLine = "Event = " + eventLabel(code) + formatDate(time) + " " + formatTime(time);
    // Every other code, known or not, leaves detailLine empty and ignores the data byte.
    if (code == kInputChangeEvent) {
        event.detailLine = spellBits("***Inputs = ", kInputBits, data);
    } else if (code == kStatusChangeEvent) {
        event.detailLine = spellBits("***Status = ", kStatusBits, data);
    }
    return event;
}

}  // namespace devicelink
