// The application object: shows the main window modally and ends with it.
#pragma once

namespace configui {

class ConfigApplication {
public:
    // Runs the main window until the user exits. Returns false: the program
    // ends when the window closes, whatever the window's result.
    bool run();
};

}  // namespace configui
