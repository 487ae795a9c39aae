/*
 * Holds the settings rules: the allowed timer ranges and the defaults for the window's controls
 * and the timer fields. checkTimers returns the message for the first rule broken, or nothing when
 * all hold.
 */
#include "SettingsRules.h"

namespace configui {

using devicelink::ControlId;

std::optional<std::string> checkTimers(int backStop, int run, int retrig) {
    // The checks run in order, so with backStop 1 and run 3 only the BackStop message comes back.
    if (backStop > 60 || backStop < 2) {
        return "BackStop range is\n 2 minutes to 60 minutes";
    }
    if (run > 59 || run < 6) {
        return "Run Timer range is\n 6s to 59s";
    }
    // A retrig of zero skips both retrig checks.
    if (retrig != 0) {
        if (retrig > 250) {
            return "Retrig max is \n 250s";
        }
        // The lower limit depends on the run time, and the message shows that computed minimum.
        if (retrig < retrigMinimum(run)) {
            return "Retrig minimum is \n" + std::to_string(retrigMinimum(run));
        }
    }
    return std::nullopt;
}

void applyDefaultControls(devicelink::DialogControls& window) {
    window.setText(ControlId::MachineName, kDefaultNameText);

    // The indexes follow the order in modeChoices; AuxInMode 1 is the second item of {"Panic",
    // "SAI"}.
    window.setSelection(ControlId::AuxInMode, 1);      // "SAI"
    window.setSelection(ControlId::AuxOutMode, 0);     // "MainsOk"
    window.setSelection(ControlId::MainFaultMode, 0);  // "No AC"
    window.setSelection(ControlId::TrigRelayMode, 0);  // "Smoke Active"
    window.setSelection(ControlId::FanMode, 1);        // "Fast With Set"

    // Every check box of the window gets a defined state, so no earlier state is left over.
    window.setChecked(ControlId::VoltageApplied, true);
    window.setChecked(ControlId::PowerSaveOn, false);
    window.setChecked(ControlId::MainFaultNormallyClosed, true);
    window.setChecked(ControlId::MainFaultLatching, false);
    window.setChecked(ControlId::TrigRelayNormallyClosed, true);
    window.setChecked(ControlId::TrigRelayLatching, false);
    window.setChecked(ControlId::AuxOutNormallyClosed, true);
    window.setChecked(ControlId::AuxOutLatching, false);
    window.setChecked(ControlId::FaultSuppressOn, false);
}

void applyDefaultTimers(devicelink::DialogFields& fields) {
    // These defaults pass checkTimers: 15 lies in 2..60, 10 lies in 6..59, and a retrig of 0 is
    // not checked.
    fields.backStop = 15;
    fields.run = 10;
    fields.retrig = 0;
}

}  // namespace configui
