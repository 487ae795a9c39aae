/*
 * Runs a ConfigWindow's modal loop to its end; the window's result is discarded.
 */
#include "ConfigApplication.h"

#include "ConfigWindow.h"

namespace configui {

bool ConfigApplication::run() {
    ConfigWindow dialog;
    dialog.exec();
    return false;
}

}  // namespace configui
