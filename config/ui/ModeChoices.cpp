/*
 * Maps each mode combo box to its fixed item texts and turns a combo's selected index into the
 * text it shows. The lists are function statics, so the returned references stay valid for the
 * whole program.
 */
#include "ModeChoices.h"

namespace configui {

using devicelink::ControlId;

const std::vector<std::string>& modeChoices(ControlId combo) {
    static const std::vector<std::string> kAuxOut = {"MainsOk", "BackStop"};
    static const std::vector<std::string> kAuxIn = {"Panic", "SAI"};
    static const std::vector<std::string> kMainFault = {"No AC", "All Faults"};
    static const std::vector<std::string> kTrigRelay = {"Smoke Active", "BackStop"};
    static const std::vector<std::string> kFan = {"Slow", "Fast With Set", "Always Fast",
                                                  "Fast With Unset"};
    // Any control that is not a mode combo gets this empty list, so callers can index and size it
    // without a check.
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

std::string modeChoiceText(ControlId combo, int selection) {
    const auto& items = modeChoices(combo);
    // The index is checked against the list. For FanMode, 2 gives "Always Fast", while -1 or 4
    // give an empty string.
    return selection >= 0 && selection < static_cast<int>(items.size())
               ? items[static_cast<std::size_t>(selection)]
               : std::string();
}

}  // namespace configui
