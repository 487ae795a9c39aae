/*
 * Turns a settings record into an INI or JSON text, and reads either text back into a record. On a
 * bad file it stops at the first refusal and gives its line and reason. The table kKeys drives
 * every path: each entry names a key, its kind and the record member it reaches, so writing,
 * reading and comparing walk the same keys in the same order. Reading first collects raw values
 * through Reader::add, which refuses unknown and repeated keys. Reader::settings then converts
 * them in line order, checks that no key is missing and applies the timer rules. JSON text goes
 * through JsonReader into the same Reader with type checks turned on, while INI text is read
 * without type checks.
 */
#include "DeviceSettingsFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <vector>

#include "ControlId.h"
#include "DataExchange.h"
#include "Frames.h"
#include "ModeChoices.h"
#include "SettingsRules.h"

namespace configcli {

using configui::ControlId;
using devicelink::RelayContact;
using devicelink::SettingsRecord;

namespace {

// The section header the INI form writes and the only one it accepts, compared without regard to
// case.
constexpr char kSection[] = "Kelo Settings";
// Longest name a file may give, and the width names are cut or padded to when they are compared.
constexpr std::size_t kNameLength = 2 * devicelink::kNameHalfLength;

// The kind picks how a value is written, which words it accepts, and which JSON type a typed read
// expects.
enum class Kind { Name, Number, Choice, Contact, Polarity, Switch };

// One setting of the file: its key, its kind, and where it lives in the record.
struct Key {
    // Key as written and compared; keys read from a file are lowered before lookup, so these must
    // stay lower case to be found.
    const char* name;
    Kind kind;
    // For Number it selects the range in configui::kExchangeFields; for Choice it selects the list
    // of mode items.
    ControlId control;                    // the window's field or mode combo box
    int SettingsRecord::*number;          // Number and Choice
    bool SettingsRecord::*flag;           // Polarity and Switch
    // Together with relayProperty this reaches one flag inside a RelayContact, so a contact key
    // and its latching key share one relay member.
    RelayContact SettingsRecord::*relay;  // Contact and the latching switches
    bool RelayContact::*relayProperty;
};

// Each helper fills only the member pointers its kind uses and leaves the rest null, which flagOf
// relies on to tell a plain flag from a relay property.
constexpr Key number(const char* name, ControlId field, int SettingsRecord::*member) {
    return {name, Kind::Number, field, member, nullptr, nullptr, nullptr};
}
constexpr Key choice(const char* name, ControlId combo, int SettingsRecord::*member) {
    return {name, Kind::Choice, combo, member, nullptr, nullptr, nullptr};
}
constexpr Key flag(const char* name, Kind kind, bool SettingsRecord::*member) {
    return {name, kind, ControlId::Exit, nullptr, member, nullptr, nullptr};
}
constexpr Key contact(const char* name, Kind kind, RelayContact SettingsRecord::*relay,
                      bool RelayContact::*property) {
    return {name, kind, ControlId::Exit, nullptr, nullptr, relay, property};
}

// In the order of the settings report.
const Key kKeys[] = {
    {"name", Kind::Name, ControlId::MachineName, nullptr, nullptr, nullptr, nullptr},
    number("address", ControlId::Address, &SettingsRecord::address),
    number("retrig", ControlId::Retrig, &SettingsRecord::retrig),
    number("backstop", ControlId::BackStop, &SettingsRecord::backStop),
    number("run", ControlId::Run, &SettingsRecord::run),
    flag("input_polarity", Kind::Polarity, &SettingsRecord::voltageApplied),
    flag("power_save", Kind::Switch, &SettingsRecord::powerSave),
    choice("aux_in", ControlId::AuxInMode, &SettingsRecord::auxIn),
    flag("fault_suppress", Kind::Switch, &SettingsRecord::faultSuppress),
    choice("aux_out", ControlId::AuxOutMode, &SettingsRecord::auxOut),
    contact("aux_out_contact", Kind::Contact, &SettingsRecord::auxOutContact,
            &RelayContact::normallyClosed),
    contact("aux_out_latching", Kind::Switch, &SettingsRecord::auxOutContact,
            &RelayContact::latching),
    choice("main_fault", ControlId::MainFaultMode, &SettingsRecord::mainFault),
    contact("main_fault_contact", Kind::Contact, &SettingsRecord::mainFaultContact,
            &RelayContact::normallyClosed),
    contact("main_fault_latching", Kind::Switch, &SettingsRecord::mainFaultContact,
            &RelayContact::latching),
    choice("fan_control", ControlId::FanMode, &SettingsRecord::fanControl),
    choice("trig_relay", ControlId::TrigRelayMode, &SettingsRecord::trigRelay),
    contact("trig_relay_contact", Kind::Contact, &SettingsRecord::trigRelayContact,
            &RelayContact::normallyClosed),
    contact("trig_relay_latching", Kind::Switch, &SettingsRecord::trigRelayContact,
            &RelayContact::latching),
};

// Returns the flag by reference so take() can set it; a non-null flag pointer wins, otherwise the
// relay member and then its property are followed.
bool& flagOf(const Key& key, SettingsRecord& settings) {
    return key.flag ? settings.*key.flag : (settings.*key.relay).*key.relayProperty;
}

bool flagOf(const Key& key, const SettingsRecord& settings) {
    return key.flag ? settings.*key.flag : (settings.*key.relay).*key.relayProperty;
}

// Lowers byte by byte through unsigned char, so bytes above 0x7F never reach std::tolower as
// negative values.
std::string lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Strips blanks, tabs and carriage returns at both ends; e.g. "  a b \r" gives "a b", and an
// all-blank text gives an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The name as it goes out: its first 16 characters, filled with blanks.
std::string nameAsSent(const std::string& name) {
    // Cuts at kNameLength and pads with blanks, so "Pump 1" and "Pump 1   " both come out as "Pump
    // 1" plus blanks to the full width and so compare equal.
    std::string sent = name.substr(0, std::min(name.size(), kNameLength));
    sent.resize(kNameLength, ' ');
    return sent;
}

// A value as the INI form writes it; the name without its quotes.
std::string textOf(const Key& key, const SettingsRecord& settings) {
    // The text returned here is shared by the INI form, the JSON form (which quotes it or replaces
    // it) and settingsDifferences.
    switch (key.kind) {
        case Kind::Name:
            return settings.name;
        case Kind::Number:
            return std::to_string(settings.*key.number);
        case Kind::Choice: {
            const int mode = settings.*key.number;
            const std::string text = configui::modeChoiceText(key.control, mode);
            // A mode the window has no item for is kept as the device's number.
            return text.empty() ? std::to_string(mode) : text;
        }
        case Kind::Contact:
            // These words are the ones take() accepts back, compared after lowering, so written
            // files read back unchanged.
            return flagOf(key, settings) ? "N/C" : "N/O";
        case Kind::Polarity:
            return flagOf(key, settings) ? "Voltage Applied" : "Voltage Removed";
        case Kind::Switch:
            return flagOf(key, settings) ? "on" : "off";
    }
    return {};
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // Characters of the PC's code page as the code points they are.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A value as read from a file, before it is checked.
struct RawValue {
    // Type is set only by JsonReader; the INI reader leaves every value as Text, which is why the
    // INI path reads with typed off.
    enum class Type { Text, Number, Boolean, Other };
    Type type = Type::Text;
    std::string text;  // Text, and the number's or literal's spelling
    // 1-based line of the key, used both to sort values and to place refusals.
    int line = 0;
};

// Names the JSON type take() wants for a kind in its refusal; Name, Choice, Contact and Polarity
// all want a quoted text.
const char* typeName(Kind kind) {
    switch (kind) {
        case Kind::Number:
            return "a number";
        case Kind::Switch:
            return "true or false";
        default:
            return "a text";
    }
}

// Collects key/value pairs from either reader, then turns them into a SettingsRecord; each refusal
// is written into the caller's SettingsFileRefusal and the failing call returns false or nullopt.
class Reader {
public:
    explicit Reader(SettingsFileRefusal& refusal) : m_refusal(refusal) {}

    // Returns false so that callers can refuse and leave in one statement with return fail(...).
    bool fail(int line, std::string reason) {
        m_refusal = {line, std::move(reason)};
        return false;
    }

    // Keys are matched after lowering, so "Address" and "ADDRESS" both find "address"; the map is
    // keyed by the table's spelling, so two spellings of one key count as a repeat.
    bool add(const std::string& keyName, RawValue value) {
        const std::string key = lower(keyName);
        const Key* known = nullptr;
        for (const Key& candidate : kKeys) {
            if (key == candidate.name) {
                known = &candidate;
            }
        }
        if (!known) {
            return fail(value.line, "unknown key: " + keyName);
        }
        const int line = value.line;
        // The line is saved before the value is moved into emplace, so a repeated key is still
        // refused at its own line.
        if (!m_values.emplace(known->name, std::move(value)).second) {
            return fail(line, std::string(known->name) + " is given twice");
        }
        return true;
    }

    // typed is true for JSON, where each value must also carry the JSON type its key expects.
    std::optional<SettingsRecord> settings(bool typed) {
        SettingsRecord settings;
        // The values given first, in the order of their lines; then what is missing.
        std::vector<std::pair<const RawValue*, const Key*>> given;
        for (const Key& key : kKeys) {
            if (const auto found = m_values.find(key.name); found != m_values.end()) {
                given.emplace_back(&found->second, &key);
            }
        }
        // Sorting by line makes the refusal name the earliest bad line of the file rather than the
        // first bad key in table order.
        std::sort(given.begin(), given.end(),
                  [](const auto& a, const auto& b) { return a.first->line < b.first->line; });
        for (const auto& [value, key] : given) {
            if (!take(*key, *value, typed, settings)) {
                return std::nullopt;
            }
        }
        for (const Key& key : kKeys) {
            if (m_values.count(key.name) == 0) {
                fail(0, std::string("the file has no ") + key.name);
                return std::nullopt;
            }
        }
        // The window's Write checks the timers together.
        if (const auto refusal =
                configui::checkTimerRules(settings.backStop, settings.run, settings.retrig)) {
            // The missing-key check above has passed, so m_values holds every timer key and
            // operator[] finds the existing entry.
            const char* timer = refusal->timer == configui::Timer::BackStop ? "backstop"
                                : refusal->timer == configui::Timer::Run    ? "run"
                                                                            : "retrig";
            fail(m_values[timer].line, std::string(timer) + ": " + oneLine(refusal->message));
            return std::nullopt;
        }
        return settings;
    }

private:
    // Joins a multi-line message into one line: a newline becomes a blank unless a blank already
    // touches it, so "must be\nat least 2" and "must be \nat least 2" both give "must be at least
    // 2".
    static std::string oneLine(std::string message) {
        for (std::size_t at; (at = message.find('\n')) != std::string::npos;) {
            const bool blankAround = (at > 0 && message[at - 1] == ' ') ||
                                     (at + 1 < message.size() && message[at + 1] == ' ');
            message.replace(at, 1, blankAround ? "" : " ");
        }
        return message;
    }

    // Checks the JSON type first when typed, then parses by kind; the record is written only after
    // the value has passed.
    bool take(const Key& key, const RawValue& value, bool typed, SettingsRecord& settings) {
        const std::string prefix = std::string(key.name) + ": ";
        const bool wantsNumber = key.kind == Kind::Number;
        const bool wantsBoolean = key.kind == Kind::Switch;
        if (typed) {
            const RawValue::Type expected = wantsNumber    ? RawValue::Type::Number
                                            : wantsBoolean ? RawValue::Type::Boolean
                                                           : RawValue::Type::Text;
            if (value.type != expected) {
                return fail(value.line, prefix + "expected " + typeName(key.kind));
            }
        }
        const std::string text = value.text;
        switch (key.kind) {
            case Kind::Name:
                // Length is counted in bytes of the file's text; bytes below 0x20 are refused
                // while bytes from 0x80 up pass.
                if (text.size() > kNameLength) {
                    return fail(value.line, prefix + "longer than 16 characters");
                }
                for (const char c : text) {
                    if (static_cast<unsigned char>(c) < 0x20) {
                        return fail(value.line, prefix + "holds a control character");
                    }
                }
                settings.name = text;
                return true;
            case Kind::Number: {
                const std::optional<int> parsed = configui::parseDialogInt(text);
                if (!parsed) {
                    return fail(value.line, prefix + configui::kNotAnIntegerMessage);
                }
                // Only a field whose control matches the key sets a range; a number key with no
                // such field takes any integer parseDialogInt accepts.
                for (const configui::ExchangeField& field : configui::kExchangeFields) {
                    if (field.control == key.control &&
                        (*parsed < field.min || *parsed > field.max)) {
                        return fail(value.line,
                                    prefix + configui::rangeMessage(field.min, field.max));
                    }
                }
                settings.*key.number = *parsed;
                return true;
            }
            case Kind::Choice: {
                // An item matches by its text without regard to case or by its index in decimal;
                // e.g. with items Off and On, "on", "ON" and "1" all give 1, while "01" fails
                // because it is not how index 1 is spelled.
                const auto& items = configui::modeChoices(key.control);
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (lower(items[i]) == lower(text) || std::to_string(i) == text) {
                        settings.*key.number = static_cast<int>(i);
                        return true;
                    }
                }
                // The refusal lists every item the window offers, separated by commas.
                std::string names;
                for (const std::string& item : items) {
                    names += (names.empty() ? "" : ", ") + item;
                }
                return fail(value.line, prefix + "\"" + text + "\" is not one of " + names);
            }
            case Kind::Contact:
            case Kind::Polarity:
            case Kind::Switch: {
                // Accepted words after lowering: n/c or n/o for contacts, voltage applied or
                // voltage removed for polarity, and on/true/yes or off/false/no for switches; a
                // typed read has already required a JSON true or false for switches.
                const std::string word = lower(text);
                const bool contactKind = key.kind == Kind::Contact;
                const bool polarityKind = key.kind == Kind::Polarity;
                const bool on = contactKind    ? word == "n/c"
                                : polarityKind ? word == "voltage applied"
                                               : (word == "on" || word == "true" || word == "yes");
                const bool off = contactKind ? word == "n/o"
                                 : polarityKind
                                     ? word == "voltage removed"
                                     : (word == "off" || word == "false" || word == "no");
                if (!on && !off) {
                    // The switch message depends on the form, so it names the words that form
                    // writes.
                    return fail(value.line, prefix + (contactKind    ? "expected N/C or N/O"
                                                      : polarityKind ? "expected Voltage Applied "
                                                                       "or Voltage Removed"
                                                      : typed        ? "expected true or false"
                                                                     : "expected on or off"));
                }
                // Each kind's on and off words differ, so at most one of on and off holds here.
                flagOf(key, settings) = on;
                return true;
            }
        }
        return false;
    }

    SettingsFileRefusal& m_refusal;
    // Values keyed by the table's key name; the map's own order does not matter, since settings()
    // sorts by line.
    std::map<std::string, RawValue> m_values;
};

// Splits at \n and drops one trailing \r per line, so both line endings work; e.g. "a\r\nb\n"
// gives "a" and "b", with no empty line after the final newline.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    return lines;
}

// Blank and comment lines are skipped, a section header must match kSection, and any other line
// must be key = value. Keys before any section header are accepted, and the header may appear more
// than once.
std::optional<SettingsRecord> readIni(const std::string& text, SettingsFileRefusal& refusal) {
    Reader reader(refusal);
    const std::vector<std::string> lines = linesOf(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        const std::string line = trimmed(lines[i]);
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            // Both sides are lowered, so the header's case does not matter.
            if (lower(line) != lower(std::string("[") + kSection + "]")) {
                reader.fail(lineNumber,
                            "unknown section " + line + " (expected [" + kSection + "])");
                return std::nullopt;
            }
            continue;
        }
        // Only the first = splits, so a value may contain = itself; e.g. "name = a=b" gives key
        // "name" and value "a=b".
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            reader.fail(lineNumber, "expected key = value");
            return std::nullopt;
        }
        RawValue value;
        value.line = lineNumber;
        value.text = trimmed(line.substr(equals + 1));
        // Quotes keep the blanks of a value.
        if (value.text.size() >= 2 && value.text.front() == '"' && value.text.back() == '"') {
            value.text = value.text.substr(1, value.text.size() - 2);
        }
        if (!reader.add(trimmed(line.substr(0, equals)), std::move(value))) {
            return std::nullopt;
        }
    }
    // INI values carry no type, so typed is off and numbers and switch words are all parsed from
    // their text.
    return reader.settings(false);
}

// A JSON object of single values, one level deep.
class JsonReader {
public:
    // Holds the text by reference, so the text must outlive the reader; m_at is the read position
    // and m_line counts the newlines passed.
    JsonReader(const std::string& text, Reader& reader) : m_text(text), m_reader(reader) {}

    // Accepts exactly one object whose members are string keys with single values; each member
    // goes to Reader::add at once, so an unknown or repeated key stops reading at its line.
    bool read() {
        skipBlanks();
        if (!take('{')) {
            return fail("expected {");
        }
        skipBlanks();
        // An empty object reads fine here; Reader::settings then refuses it for its first missing
        // key.
        if (take('}')) {
            return atEnd();
        }
        for (;;) {
            skipBlanks();
            const int keyLine = m_line;
            std::string key;
            if (!readString(key)) {
                return false;
            }
            skipBlanks();
            if (!take(':')) {
                return fail("expected : after \"" + key + "\"");
            }
            skipBlanks();
            RawValue value;
            // A value is placed on its key's line, even when the value itself starts on a later
            // line.
            value.line = keyLine;
            if (!readValue(value) || !m_reader.add(key, std::move(value))) {
                return false;
            }
            skipBlanks();
            if (take('}')) {
                return atEnd();
            }
            if (!take(',')) {
                return fail("expected , or }");
            }
        }
    }

private:
    bool fail(const std::string& reason) { return m_reader.fail(m_line, reason); }

    // Only blanks may follow the closing brace.
    bool atEnd() {
        skipBlanks();
        return m_at == m_text.size() || fail("text after the closing }");
    }

    void skipBlanks() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) {
            // readString refuses raw newlines, so counting them here is enough for m_line to
            // follow the text.
            m_line += m_text[m_at] == '\n' ? 1 : 0;
            ++m_at;
        }
    }

    bool take(char c) {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool readString(std::string& out) {
        if (!take('"')) {
            return fail("expected a text in double quotes");
        }
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"') {
                return true;
            }
            if (c == '\n') {
                return fail("a text ends at the end of its line");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size()) {
                break;
            }
            const char escaped = m_text[m_at++];
            static const std::string kSimple = "\"\\/bfnrt";
            static const std::string kMeant = "\"\\/\b\f\n\r\t";
            if (const auto at = kSimple.find(escaped); at != std::string::npos) {
                out += kMeant[at];
            } else if (escaped == 'u' && m_at + 4 <= m_text.size()) {
                unsigned code = 0;
                for (int i = 0; i < 4; ++i) {
                    const char h = m_text[m_at++];
                    if (!std::isxdigit(static_cast<unsigned char>(h))) {
                        return fail("a \\u escape needs four hexadecimal digits");
                    }
                    // e.g. the digits 0, 0, 4, 1 take code through 0, 0, 4 and 65.
                    code = code * 16 + static_cast<unsigned>(
                                           std::isdigit(h) ? h - '0' : std::tolower(h) - 'a' + 10);
                }
                if (code > 0xFF) {
                    return fail("a character beyond the PC's code page (above \\u00FF)");
                }
                out += static_cast<char>(code);
            } else {
                return fail(std::string("an unknown escape \\") + escaped);
            }
        }
        return fail("a text without its closing double quote");
    }

    // Reads a quoted text or a bare word made of letters, digits, -, + and .; the word is classed
    // as true/false, as a number when it starts with a digit or -, or as null, and anything else
    // is refused.
    bool readValue(RawValue& value) {
        if (m_at >= m_text.size()) {
            return fail("expected a value");
        }
        const char c = m_text[m_at];
        if (c == '"') {
            value.type = RawValue::Type::Text;
            return readString(value.text);
        }
        if (c == '{' || c == '[') {
            return fail("expected a single value, not an object or a list");
        }
        const std::size_t start = m_at;
        while (m_at < m_text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '-' ||
                m_text[m_at] == '+' || m_text[m_at] == '.')) {
            ++m_at;
        }
        value.text = m_text.substr(start, m_at - start);
        if (value.text == "true" || value.text == "false") {
            value.type = RawValue::Type::Boolean;
        } else if (!value.text.empty() &&
                   (std::isdigit(static_cast<unsigned char>(value.text[0])) ||
                    value.text[0] == '-')) {
            value.type = RawValue::Type::Number;
        } else if (value.text == "null") {
            // null gets Type::Other, which matches no key's expected type, so take() refuses it.
            value.type = RawValue::Type::Other;
        } else {
            return fail("expected a value");
        }
        return true;
    }

    const std::string& m_text;
    Reader& m_reader;
    std::size_t m_at = 0;
    int m_line = 1;
};

}  // namespace

// One "key = value" line per table entry in table order, after the section header; the name goes
// in double quotes so readIni keeps its blanks.
std::string settingsIni(const SettingsRecord& settings) {
    std::string text = std::string("[") + kSection + "]\n";
    for (const Key& key : kKeys) {
        const std::string value = textOf(key, settings);
        text += std::string(key.name) + " = " +
                (key.kind == Kind::Name ? "\"" + value + "\"" : value) + "\n";
    }
    return text;
}

// Numbers go out bare, switches as JSON true or false, and every other kind as a quoted text,
// matching the types take() expects on a typed read; the last member gets no trailing comma.
std::string settingsJson(const SettingsRecord& settings) {
    std::string text = "{\n";
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        const Key& key = kKeys[i];
        std::string value = textOf(key, settings);
        if (key.kind == Kind::Switch) {
            value = flagOf(key, settings) ? "true" : "false";
        } else if (key.kind != Kind::Number) {
            value = jsonString(value);
        }
        text += "  " + jsonString(key.name) + ": " + value + (i + 1 < std::size(kKeys) ? "," : "") +
                "\n";
    }
    return text + "}\n";
}

std::optional<SettingsRecord> readSettingsFile(const std::string& text,
                                               SettingsFileRefusal& refusal) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '{') {
        Reader reader(refusal);
        JsonReader json(text, reader);
        if (!json.read()) {
            return std::nullopt;
        }
        return reader.settings(true);
    }
    return readIni(text, refusal);
}

// Compares the written texts of each key; names compare after nameAsSent and are quoted in the
// line so their blanks show. The result is empty when the records agree on every key.
std::string settingsDifferences(const SettingsRecord& wanted, const SettingsRecord& device) {
    std::string lines;
    for (const Key& key : kKeys) {
        std::string want = textOf(key, wanted);
        std::string held = textOf(key, device);
        if (key.kind == Kind::Name) {
            if (nameAsSent(want) == nameAsSent(held)) {
                continue;
            }
            want = "\"" + want + "\"";
            held = "\"" + held + "\"";
        }
        if (want != held) {
            lines += std::string(key.name) + ": the file has " + want + ", the device holds " +
                     held + "\n";
        }
    }
    return lines;
}

}  // namespace configcli
