#include "Frames.h"

#include <array>
#include <cstdint>
#include <string>

namespace devicelink {

namespace {

constexpr int kBlank = 0x20;
constexpr int kNameHalf = 8;

void putTimeValue(RequestFrame& frame, std::int64_t timeValue) {
    const auto bits = static_cast<std::uint32_t>(timeValue);
    for (int i = 0; i < 4; ++i) {
        frame[3 + i] = static_cast<int>((bits >> (8 * i)) & 0xFF);
    }
}

// Blanks in bytes 3 to 10, then the name's characters from `first` (0-based)
// for at most eight. The edit's text is what goes out, and it becomes the
// machine name the window remembers.
void putNameHalf(RequestFrame& frame, DialogControls& window, std::size_t first) {
    std::string& name = window.fields().machineName;
    name = window.text(ControlId::MachineName);
    for (int i = 0; i < kNameHalf; ++i) {
        frame[3 + i] = kBlank;
    }
    for (std::size_t i = first; i < name.size() && i < first + kNameHalf; ++i) {
        frame[3 + (i - first)] = static_cast<unsigned char>(name[i]);
    }
}

int lowByte(int value) {
    return value & 0xFF;
}

struct ContactBox {
    ControlId box;
    int bitsWhenUnchecked;
    int bitReadBack;
};

// In the order the contact byte is assembled.
constexpr std::array<ContactBox, 6> kContactBoxes = {{
    {ControlId::AuxOutNormallyClosed, ContactFlags::kAuxOutNormallyOpen, 0x80},
    {ControlId::MainFaultNormallyClosed, ContactFlags::kMainFaultNormallyOpen, 0x10},
    {ControlId::TrigRelayNormallyClosed, ContactFlags::kTrigRelayNormallyOpen, 0x40},
    {ControlId::AuxOutLatching, ContactFlags::kAuxOutNonLatching, 0x08},
    {ControlId::MainFaultLatching, ContactFlags::kMainFaultNonLatching, 0x01},
    {ControlId::TrigRelayLatching, ContactFlags::kTrigRelayNonLatching, 0x04},
}};

constexpr std::array<ControlId, 4> kModeCombos = {ControlId::AuxOutMode, ControlId::AuxInMode,
                                                  ControlId::MainFaultMode,
                                                  ControlId::TrigRelayMode};

struct StatusIndicator {
    int mask;
    ControlId indicator;
};

constexpr std::array<StatusIndicator, 8> kStatusIndicators = {{
    {StatusByte::kBattOk, ControlId::BattOk},
    {StatusByte::kMainsOk, ControlId::MainsOk},
    {StatusByte::kReady, ControlId::Ready},
    {StatusByte::kHeat, ControlId::Heat},
    {StatusByte::kHtError, ControlId::HtError},
    {StatusByte::kLowOk, ControlId::LowOk},
    {StatusByte::kFluidOk, ControlId::FluidOk},
    {StatusByte::kSysOk, ControlId::SysOk},
}};

void buildModeBlock(RequestFrame& frame, DialogControls& window) {
    const int contacts = contactFlagsFromWindow(window);
    window.fields().relayOptions = contacts;
    for (std::size_t i = 0; i < kModeCombos.size(); ++i) {
        // No selection goes out as 0xFF, the low byte of "none".
        frame[3 + i] = lowByte(window.selection(kModeCombos[i]));
    }
    frame[7] = contacts;
    int options =
        static_cast<int>(static_cast<unsigned>(window.selection(ControlId::FanMode)) << 4) &
        OptionFlags::kFanModeMask;
    if (window.isChecked(ControlId::FaultSuppressOn)) {
        options |= OptionFlags::kFaultSuppress;
    }
    if (window.isChecked(ControlId::VoltageApplied)) {
        options |= OptionFlags::kVoltageApplied;
    }
    if (window.isChecked(ControlId::PowerSaveOn)) {
        options |= OptionFlags::kPowerSave;
    }
    frame[8] = options;
    frame[9] = frame[10] = frame[11] = 0;
}

void putLogAddress(RequestFrame& frame, int address) {
    frame[3] = address & 0xFF;
    frame[4] = (address >> 8) & 0xFF;
}

}  // namespace

int contactFlagsFromWindow(const DialogControls& window) {
    int flags = 0;
    for (const ContactBox& contact : kContactBoxes) {
        if (!window.isChecked(contact.box)) {
            flags |= contact.bitsWhenUnchecked;
        }
    }
    return flags;
}

void buildRequest(int code, RequestFrame& frame, DialogControls& window,
                  const RequestSources& sources) {
    frame[0] = 0;
    frame[1] = 0;
    switch (code) {
        case WriteSettings:
            buildModeBlock(frame, window);
            break;
        case ReadEvent:
            putLogAddress(frame, sources.monitorAddress);
            break;
        case WriteTimers: {
            const DialogFields& fields = window.fields();
            frame[3] = lowByte(fields.address);
            frame[4] = lowByte(fields.retrig);
            frame[5] = lowByte(fields.backStop);
            frame[6] = lowByte(fields.run);
            for (int i = 7; i <= 11; ++i) {
                frame[i] = 0;
            }
            break;
        }
        case WriteName1:
            putNameHalf(frame, window, 0);
            break;
        case WriteName2:
            putNameHalf(frame, window, kNameHalf);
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

void applyStatus(int statusByte, DialogControls& window) {
    for (const StatusIndicator& status : kStatusIndicators) {
        window.setChecked(status.indicator, (statusByte & status.mask) != 0);
    }
}

void applyModeBlock(std::span<const int, 6> modeBlock, DialogControls& window) {
    for (std::size_t i = 0; i < kModeCombos.size(); ++i) {
        window.setSelection(kModeCombos[i], modeBlock[i] & 0x0F);
    }
    const int contacts = modeBlock[4];
    for (const ContactBox& contact : kContactBoxes) {
        window.setChecked(contact.box, (contacts & contact.bitReadBack) == 0);
    }
    const int options = modeBlock[5];
    window.setChecked(ControlId::VoltageApplied, (options & OptionFlags::kVoltageApplied) != 0);
    window.setChecked(ControlId::PowerSaveOn, (options & OptionFlags::kPowerSave) != 0);
    window.setChecked(ControlId::FaultSuppressOn, (options & OptionFlags::kFaultSuppress) != 0);
    window.setSelection(ControlId::FanMode, (options >> 4) & 0x0F);
}

void applyTimers(std::span<const int, 4> timers, DialogControls& window) {
    DialogFields& fields = window.fields();
    fields.address = timers[0] & 0xFF;
    fields.retrig = timers[1] & 0xFF;
    fields.backStop = timers[2] & 0xFF;
    fields.run = timers[3] & 0xFF;
    window.writeFieldsToWindow();
}

}  // namespace devicelink
