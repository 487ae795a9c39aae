/*
 * Builds the status command's text from a polled DeviceState: the firmware line, the lamps, the
 * clock, the service due date and then the settings report.
 */
#include "StatusText.h"


#include "Frames.h"
#include "ReportText.h"

namespace configcli {

std::string statusText(const devicelink::DeviceState& device) {
    std::string text = "Firmware Rev = " + device.firmwareRev + "\n";
    for (const auto& [mask, caption] : devicelink::StatusByte::kLamps) {
        // A lamp reads off while the status byte is still unknown, not only when its bit is clear.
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
