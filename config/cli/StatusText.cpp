#include "StatusText.h"

#include "ReportText.h"

namespace configcli {

using devicelink::ControlId;

std::string statusText(devicelink::DialogControls& window, const std::string& firmwareRev) {
    std::string text = "Firmware Rev = " + firmwareRev + "\n";
    for (ControlId lamp :
         {ControlId::BattOk, ControlId::MainsOk, ControlId::Ready, ControlId::Heat,
          ControlId::HtError, ControlId::LowOk, ControlId::FluidOk, ControlId::SysOk}) {
        text += window.text(lamp) + (window.isChecked(lamp) ? " = on\n" : " = off\n");
    }
    text += window.text(ControlId::ClockText) + "\n";
    text += window.text(ControlId::ServiceText) + "\n";
    text += configui::buildSettingsReport(configui::readReportValues(window, window.fields()));
    return text;
}

}  // namespace configcli
