// The items of the five mode combo boxes (Aux In, Aux Out, Main Fault, Trig
// Relay, Fan Control), in the order of the numbers the device keeps. The
// window's template lists the same items; programs without the template (the
// command-line tool) show a combo's text from here.
#pragma once

#include <string>
#include <vector>

#include "ControlId.h"
#include "SettingsRecord.h"

namespace configui {

// The items of a mode combo box; empty for any other control.
const std::vector<std::string>& modeChoices(ControlId combo);

// The mode of `settings` that a mode combo box shows; kNoSelection for any
// other control.
int modeOf(const devicelink::SettingsRecord& settings, ControlId combo);

// The text a mode combo box shows with item `selection` chosen; empty when
// nothing is chosen, as the combo's edit part then shows.
std::string modeChoiceText(ControlId combo, int selection);

}  // namespace configui
