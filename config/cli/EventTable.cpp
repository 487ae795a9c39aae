/*
 * Turns event records from the device into CSV text or JSON lines, one row per record. rowOf
 * decodes each record once into a Row (time, event code, data byte and one column per known
 * input-change and status-change bit), and both writers walk that Row. The CSV header lists the
 * bit columns in the same order rowOf fills them, so cells line up. isoLocalTime and eventName
 * provide the time text and the trimmed event label.
 */
#include "EventTable.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "LocalTime.h"
#include "TimeText.h"

namespace configcli {

namespace {

// Decoded form of one record, shared by the CSV and JSON writers.
struct Row {
    std::string time;  // empty when unknown
    int code = 0;
    std::string event;
    int data = 0;
    // Per bit column: nothing when the event spells out no such bit.
    std::vector<std::pair<const char*, std::optional<bool>>> bits;
};

// Bytes 0 to 3 form the time value, and bytes 4 and 5 the code and data, each masked to 0..255.
Row rowOf(const EventRecord& record) {
    Row row;
    row.time =
        isoLocalTime(devicelink::timeValueFromBytes(record[0], record[1], record[2], record[3]));
    row.code = record[4] & 0xFF;
    row.event = eventName(row.code);
    row.data = record[5] & 0xFF;
    // One column per bit of the detail lines, in their order there.
    for (const devicelink::EventBit& column : devicelink::inputChangeBits()) {
        // A bit has a value only when the record's code is the event that bit belongs to; e.g. for
        // an input-change record every status-change column stays empty.
        row.bits.emplace_back(column.column,
                              row.code == devicelink::kInputChangeEvent
                                  ? std::optional<bool>((row.data & column.mask) != 0)
                                  : std::nullopt);
    }
    for (const devicelink::EventBit& column : devicelink::statusChangeBits()) {
        row.bits.emplace_back(column.column,
                              row.code == devicelink::kStatusChangeEvent
                                  ? std::optional<bool>((row.data & column.mask) != 0)
                                  : std::nullopt);
    }
    return row;
}

// Quotes only a text holding a comma, quote, CR or newline, doubling inner quotes; e.g. a"b,c
// becomes "a""b,c".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x80) {
            // Labels are plain ASCII; anything else is escaped as its Latin-1 code.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

// Returns an empty text for a negative time value or when the local time, the offset or the
// formatting fails; the writers then leave the time empty or null.
std::string isoLocalTime(std::int64_t timeValue) {
    if (timeValue < 0) {
        return {};
    }
    const std::optional<std::tm> local = platform::localTime(timeValue);
    const std::optional<long> utcOffset = platform::utcOffsetSeconds(timeValue);
    if (!local || !utcOffset) {
        return {};
    }
    char text[40];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &*local) == 0) {
        return {};
    }
    // Zones lie within a day of UTC.
    const long offset = *utcOffset;
    // Minutes of the absolute offset, wrapped to one day; e.g. -18000 seconds gives 300 minutes,
    // written -05:00, and 19800 gives +05:30.
    const int minutes = static_cast<int>(std::labs(offset) / 60 % (24 * 60));
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return std::string(text) + zone;
}

// Trims blanks at both ends, then drops a trailing " at"; e.g. "  Fault at " gives "Fault", and a
// label of blanks only gives an empty text.
std::string eventName(int code) {
    std::string name = devicelink::eventLabel(code);
    const auto first = name.find_first_not_of(' ');
    const auto last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, " at") == 0) {
        name.erase(name.size() - 3);
    }
    return name;
}

std::string eventsCsv(const std::vector<EventRecord>& records) {
    std::string text = "time,code,event,data";
    for (const devicelink::EventBit& column : devicelink::inputChangeBits()) {
        text += std::string(",") + column.column;
    }
    for (const devicelink::EventBit& column : devicelink::statusChangeBits()) {
        text += std::string(",") + column.column;
    }
    text += "\n";
    for (const EventRecord& record : records) {
        const Row row = rowOf(record);
        text += csvField(row.time) + "," + std::to_string(row.code) + "," + csvField(row.event) +
                "," + std::to_string(row.data);
        for (const auto& [name, value] : row.bits) {
            // A bit with no value gives an empty cell; known bits give 1 or 0.
            text += value ? (*value ? ",1" : ",0") : ",";
        }
        text += "\n";
    }
    return text;
}

// One JSON object per line; an unknown time and bits with no value are written as null.
std::string eventsJsonLines(const std::vector<EventRecord>& records) {
    std::string text;
    for (const EventRecord& record : records) {
        const Row row = rowOf(record);
        text += "{\"time\":" + (row.time.empty() ? std::string("null") : jsonString(row.time));
        text += ",\"code\":" + std::to_string(row.code);
        text += ",\"event\":" + jsonString(row.event);
        text += ",\"data\":" + std::to_string(row.data);
        for (const auto& [name, value] : row.bits) {
            text +=
                ",\"" + std::string(name) + "\":" + (value ? (*value ? "true" : "false") : "null");
        }
        text += "}\n";
    }
    return text;
}

}  // namespace configcli
