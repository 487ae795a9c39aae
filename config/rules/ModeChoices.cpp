/*
 * Maps each of the five mode combo boxes to its item list and to the settings field it shows, and
 * turns a selected index into item text. modeChoiceText indexes the list from modeChoices.
 * ReportText passes it the value from modeOf when it reports a settings record.
 */
#include "ModeChoices.h"

namespace configui {

const std::vector<std::string>& modeChoices(ControlId combo) {
    // Function-local statics are built once, so the returned references stay valid after the call.
    static const std::vector<std::string> kAuxOut = {"MainsOk", "BackStop"};
    static const std::vector<std::string> kAuxIn = {"Panic", "SAI"};
    static const std::vector<std::string> kMainFault = {"No AC", "All Faults"};
    static const std::vector<std::string> kTrigRelay = {"Smoke Active", "BackStop"};
    static const std::vector<std::string> kFan = {"Slow", "Fast With Set", "Always Fast",
                                                  "Fast With Unset"};
    // Any other control gets this empty list, so callers still receive a valid reference.
    static const std::vector<std::string> kNone;
    switch (combo) {
        case ControlId::AuxOutMode:
            return kAuxOut;
        case ControlId::AuxInMode:
            return kAuxIn;
        case ControlId::MainFaultMode:
            return kMainFault;
        case ControlId::TrigRelayMode:
            return kTrigRelay;
        case ControlId::FanMode:
            return kFan;
        default:
            return kNone;
    }
}

int modeOf(const devicelink::SettingsRecord& settings, ControlId combo) {
    switch (combo) {
        case ControlId::AuxOutMode:
            return settings.auxOut;
        case ControlId::AuxInMode:
            return settings.auxIn;
        case ControlId::MainFaultMode:
            return settings.mainFault;
        case ControlId::TrigRelayMode:
            return settings.trigRelay;
        case ControlId::FanMode:
            return settings.fanControl;
        default:
            // Controls that are not mode combos have no settings field to report.
            return kNoSelection;
    }
}

std::string modeChoiceText(ControlId combo, int selection) {
    const auto& items = modeChoices(combo);
    // The bounds check turns any out-of-range index into empty text; with the Fan list, 3 gives
    // "Fast With Unset" while 4 or -1 gives "".
    return selection >= 0 && selection < static_cast<int>(items.size())
               ? items[static_cast<std::size_t>(selection)]
               : std::string();
}

}  // namespace configui
