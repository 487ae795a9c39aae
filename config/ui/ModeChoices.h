// The items of the five mode combo boxes (Aux In, Aux Out, Main Fault, Trig
// Relay, Fan Control), in the order of the numbers the device keeps. The
// window's template lists the same items; programs without the template (the
// command-line tool) show a combo's text from here.
#pragma once

#include <string>
#include <vector>

#include "DialogControls.h"

namespace configui {

// The items of a mode combo box; empty for any other control.
const std::vector<std::string>& modeChoices(devicelink::ControlId combo);

// The text a mode combo box shows with item `selection` chosen; empty when
// nothing is chosen, as the combo's edit part then shows.
std::string modeChoiceText(devicelink::ControlId combo, int selection);

}  // namespace configui
