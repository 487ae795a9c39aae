/*
 * Runs CConfigDlg modally and returns false whatever its result.
 */
#include "CConfigApp.h"

#include "CConfigDlg.h"

namespace configui {

bool CConfigApp::InitInstance() {
    CConfigDlg dialog;
    dialog.exec();
    return false;
}

}  // namespace configui
