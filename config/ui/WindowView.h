// The main window as its handlers see it: the controls the device link uses,
// plus the little the handlers do beyond them (moving the focus, selecting a
// field's text). The Qt dialog implements it; tests use one in memory.
#pragma once

#include "DialogControls.h"

namespace configui {

class WindowView : public devicelink::DialogControls {
public:
    // Gives the control the keyboard focus.
    virtual void focusControl(devicelink::ControlId id) = 0;
    // Selects the whole text of an edit and scrolls the caret into view.
    virtual void selectAllText(devicelink::ControlId id) = 0;
};

}  // namespace configui
