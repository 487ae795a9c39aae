// The main window as its handlers see it: the number fields, the settings
// shown, the event list, and the little the handlers do beyond them (moving
// the focus, selecting a field's text). The Qt dialog implements it; tests
// use one in memory.
#pragma once

#include <string>
#include <vector>

#include "ControlId.h"
#include "SettingsRecord.h"
#include "WindowFields.h"

namespace configui {

class WindowView {
public:
    virtual ~WindowView() = default;

    virtual WindowFields& fields() = 0;
    virtual const WindowFields& fields() const = 0;
    // Sets the five number edits from the fields without running their
    // change handlers.
    virtual void showFields() = 0;
    // The text of a number edit as it stands (Address, Retrig, Run, COM, Bk'Stop).
    virtual std::string fieldText(ControlId field) const = 0;

    // The name edit, the mode combo boxes and the option boxes as they stand;
    // address and timers from the fields.
    virtual devicelink::SettingsRecord shownSettings() const = 0;
    // Puts name, modes, contacts and options into their controls; a mode a
    // combo box has no item for chooses nothing. Address and timers are not
    // touched.
    virtual void showSettings(const devicelink::SettingsRecord& settings) = 0;
    // The text a mode combo box shows.
    virtual std::string choiceText(ControlId combo) const = 0;

    virtual bool fluidCalChecked() const = 0;
    virtual std::vector<std::string> eventLines() const = 0;
    virtual void clearEventLines() = 0;

    // Gives the control the keyboard focus.
    virtual void focusControl(ControlId id) = 0;
    // Selects the whole text of an edit and scrolls the caret into view.
    virtual void selectAllText(ControlId id) = 0;
};

}  // namespace configui
