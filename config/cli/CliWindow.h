// The main window as the command-line tool holds it: the link's in-memory
// controls, set up as the window is at start-up, with the captions of the
// status lamps and the texts the mode combo boxes show for their selection.
#pragma once

#include "MemoryControls.h"

namespace configcli {

class CliWindow : public devicelink::MemoryControls {
public:
    // Default settings, "STATUS: Link is stopped", the service text "Next due ".
    CliWindow();

    // A mode combo box also shows the chosen item's text, as the window's does.
    void setSelection(devicelink::ControlId id, int index) override;
};

}  // namespace configcli
