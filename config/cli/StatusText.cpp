#include "StatusText.h"

#include <utility>

#include "Frames.h"
#include "ReportText.h"

namespace configcli {

std::string statusText(const devicelink::DeviceState& device) {
    // The window's status lamps with their captions.
    static const std::pair<int, const char*> kLamps[] = {
        {devicelink::StatusByte::kBattOk, "BattOk"},
        {devicelink::StatusByte::kMainsOk, "MainsOk"},
        {devicelink::StatusByte::kReady, "Ready"},
        {devicelink::StatusByte::kHeat, "Heat"},
        {devicelink::StatusByte::kHtError, "HtError"},
        {devicelink::StatusByte::kLowOk, "LowOk"},
        {devicelink::StatusByte::kFluidOk, "FluidOk"},
        {devicelink::StatusByte::kSysOk, "SysOk"},
    };
    std::string text = "Firmware Rev = " + device.firmwareRev + "\n";
    for (const auto& [mask, caption] : kLamps) {
        const bool on = device.statusByte && (*device.statusByte & mask) != 0;
        text += std::string(caption) + (on ? " = on\n" : " = off\n");
    }
    text += devicelink::clockText(device.clock) + "\n";
    text += devicelink::serviceDueText(device.serviceDate) + "\n";
    text +=
        configui::buildSettingsReport(configui::reportValuesOf(device.settings, device.statusByte));
    return text;
}

}  // namespace configcli
