/*
 * Builds request frames and decodes the reply payloads that carry the settings record.
 * buildRequest zeroes bytes 0 and 1, then fills the payload for the code from RequestSources. When
 * no settings are given it uses a default-constructed record. Two tables, kContactBits and kModes,
 * drive both the writing (putSettings, contactFlags) and the reading back (decodeModeBlock), so
 * the byte order and bit positions of both directions are defined in one place.
 */
#include "Frames.h"

#include <array>
#include <cstdint>

namespace devicelink {

namespace {

constexpr int kBlank = 0x20;

// Keeps the low 32 bits in bytes 3 to 6, lowest first. For example, 0x51D1703D goes out as 0x3D,
// 0x70, 0xD1, 0x51.
void putTimeValue(RequestFrame& frame, std::int64_t timeValue) {
    const auto bits = static_cast<std::uint32_t>(timeValue);
    for (int i = 0; i < 4; ++i) {
        frame[3 + i] = static_cast<int>((bits >> (8 * i)) & 0xFF);
    }
}

// Blanks in bytes 3 to 10, then the name's characters from `first` (0-based)
// for at most eight.
void putNameHalf(RequestFrame& frame, const std::string& name, std::size_t first) {
    // Blanking first means a short name cannot leave bytes from the previous frame in place. The
    // cast through unsigned char sends bytes above 0x7F as 0x80 to 0xFF, for example 0xE4, and not
    // as negative ints.
    for (int i = 0; i < kNameHalfLength; ++i) {
        frame[3 + i] = kBlank;
    }
    for (std::size_t i = first; i < name.size() && i < first + kNameHalfLength; ++i) {
        frame[3 + (i - first)] = static_cast<unsigned char>(name[i]);
    }
}

int lowByte(int value) {
    return value & 0xFF;
}

// The two member pointers pick a relay and one of its properties. bitsWhenNot is written when that
// property is false. bitReadBack is the single bit that decodeModeBlock tests, which for main
// fault is one of the two bits written.
struct ContactBit {
    RelayContact SettingsRecord::*relay;
    bool RelayContact::*property;
    int bitsWhenNot;
    int bitReadBack;
};

// In the order the contact byte is assembled.
constexpr std::array<ContactBit, 6> kContactBits = {{
    {&SettingsRecord::auxOutContact, &RelayContact::normallyClosed,
     ContactFlags::kAuxOutNormallyOpen, 0x80},
    {&SettingsRecord::mainFaultContact, &RelayContact::normallyClosed,
     ContactFlags::kMainFaultNormallyOpen, 0x10},
    {&SettingsRecord::trigRelayContact, &RelayContact::normallyClosed,
     ContactFlags::kTrigRelayNormallyOpen, 0x40},
    {&SettingsRecord::auxOutContact, &RelayContact::latching, ContactFlags::kAuxOutNonLatching,
     0x08},
    {&SettingsRecord::mainFaultContact, &RelayContact::latching,
     ContactFlags::kMainFaultNonLatching, 0x01},
    {&SettingsRecord::trigRelayContact, &RelayContact::latching,
     ContactFlags::kTrigRelayNonLatching, 0x04},
}};

// The four modes of the settings request, in their byte order.
constexpr std::array<int SettingsRecord::*, 4> kModes = {
    &SettingsRecord::auxOut, &SettingsRecord::auxIn, &SettingsRecord::mainFault,
    &SettingsRecord::trigRelay};

// Lays out the settings request: modes in bytes 3 to 6, contacts in byte 7, options in byte 8,
// zeros in bytes 9 to 11. The fan mode is shifted into the high nibble and masked. For example,
// fan 2 with all three options set gives 0x20 | 0x04 | 0x02 | 0x01 = 0x27, and "none" gives 0xF0.
void putSettings(RequestFrame& frame, const SettingsRecord& settings) {
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        // No choice goes out as 0xFF, the low byte of "none".
        frame[3 + i] = lowByte(settings.*kModes[i]);
    }
    frame[7] = contactFlags(settings);
    int options = static_cast<int>(static_cast<unsigned>(settings.fanControl) << 4) &
                  OptionFlags::kFanModeMask;
    if (settings.faultSuppress) {
        options |= OptionFlags::kFaultSuppress;
    }
    if (settings.voltageApplied) {
        options |= OptionFlags::kVoltageApplied;
    }
    if (settings.powerSave) {
        options |= OptionFlags::kPowerSave;
    }
    frame[8] = options;
    frame[9] = frame[10] = frame[11] = 0;
}

// Sends only the low bytes, so a timer of 300 goes out as 0x2C.
void putTimers(RequestFrame& frame, const SettingsRecord& settings) {
    frame[3] = lowByte(settings.address);
    frame[4] = lowByte(settings.retrig);
    frame[5] = lowByte(settings.backStop);
    frame[6] = lowByte(settings.run);
    for (int i = 7; i <= 11; ++i) {
        frame[i] = 0;
    }
}

// Sends a 16-bit little-endian address. For example, 1194 goes out as 0xAA, 0x04.
void putLogAddress(RequestFrame& frame, int address) {
    frame[3] = address & 0xFF;
    frame[4] = (address >> 8) & 0xFF;
}

}  // namespace

// Sets the flags of each contact property that is false. Main fault contributes two bits per
// property, so all-false gives 0xFF. The factory record gives 0x0F: all three contacts normally
// closed and none latching.
int contactFlags(const SettingsRecord& settings) {
    int flags = 0;
    for (const ContactBit& bit : kContactBits) {
        if (!((settings.*bit.relay).*bit.property)) {
            flags |= bit.bitsWhenNot;
        }
    }
    return flags;
}

// Byte 2 must already hold the code, and bytes 3 to 11 that a code does not touch keep their old
// values. A settings write given no record sends the default-constructed one.
void buildRequest(int code, RequestFrame& frame, const RequestSources& sources) {
    frame[0] = 0;
    frame[1] = 0;
    const SettingsRecord noSettings;
    const SettingsRecord& settings = sources.settings ? *sources.settings : noSettings;
    switch (code) {
        case WriteSettings:
            putSettings(frame, settings);
            break;
        case ReadEvent:
            putLogAddress(frame, sources.monitorAddress);
            break;
        case WriteTimers:
            putTimers(frame, settings);
            break;
        case WriteNameFirstHalf:
            putNameHalf(frame, settings.name, 0);
            break;
        case WriteNameSecondHalf:
            putNameHalf(frame, settings.name, kNameHalfLength);
            break;
        case WriteServiceDate:
        case WriteClock:
            putTimeValue(frame, sources.pcTime);
            break;
        case ReadLogRecord:
            putLogAddress(frame, sources.downloadAddress);
            break;
        case ReadFluidCal:
            frame[3] = 0xAA;
            frame[4] = 0xAA;
            break;
        case StartFluidCal:
            frame[3] = 0xAA;
            frame[4] = 0xAB;
            frame[5] = 0xAC;
            frame[6] = 0xAD;
            break;
        default:  // the other reads carry no payload
            break;
    }
}

// Reads the layout that putSettings writes. Modes keep their low nibble, so 0x10 reads as 0. A
// contact property is true when its read-back bit is clear. Bit 3 of the option byte is ignored.
void decodeModeBlock(std::span<const int, 6> modeBlock, SettingsRecord& settings) {
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        settings.*kModes[i] = modeBlock[i] & 0x0F;
    }
    const int contacts = modeBlock[4];
    for (const ContactBit& bit : kContactBits) {
        (settings.*bit.relay).*bit.property = (contacts & bit.bitReadBack) == 0;
    }
    const int options = modeBlock[5];
    settings.voltageApplied = (options & OptionFlags::kVoltageApplied) != 0;
    settings.powerSave = (options & OptionFlags::kPowerSave) != 0;
    settings.faultSuppress = (options & OptionFlags::kFaultSuppress) != 0;
    settings.fanControl = (options >> 4) & 0x0F;
}

// Keeps only the low byte of each value, so the result always lies between 0 and 255.
void decodeTimers(std::span<const int, 4> timers, SettingsRecord& settings) {
    settings.address = timers[0] & 0xFF;
    settings.retrig = timers[1] & 0xFF;
    settings.backStop = timers[2] & 0xFF;
    settings.run = timers[3] & 0xFF;
}

// Keeps every byte, NULs included. The caller joins both halves and cuts the name at the first
// NUL.
std::string decodeNameHalf(std::span<const int, kNameHalfLength> characters) {
    std::string half;
    for (const int c : characters) {
        half += static_cast<char>(c);
    }
    return half;
}

}  // namespace devicelink
