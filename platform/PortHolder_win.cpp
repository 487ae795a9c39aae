// Port trouble on Windows: the reason from the open's error code. Windows does
// not show which program holds a COM port, and access to COM ports is not
// given by group membership, so those parts stay empty.
#include <windows.h>

#include "PortHolder.h"
#include "WindowsErrorText.h"

namespace platform {

namespace {

// "\\.\COM5" and "COM5" give "COM5".
std::string deviceName(const std::string& path) {
    const std::string prefix = "\\\\.\\";
    return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

}  // namespace

PortTrouble troubleForOpenError(int systemError, const std::string&) {
    PortTrouble trouble;
    const auto error = static_cast<DWORD>(systemError);
    trouble.systemText = windowsErrorText(error);
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            trouble.kind = PortTroubleKind::NoDevice;
            break;
        case ERROR_ACCESS_DENIED:  // what a COM port another program holds gives
        case ERROR_SHARING_VIOLATION:
            trouble.kind = PortTroubleKind::Busy;
            break;
        default:
            trouble.kind = PortTroubleKind::Other;
            break;
    }
    return trouble;
}

PortTrouble checkPortAccess(const std::string& path) {
    // Opening raises DTR: ask the system whether it knows the device instead.
    char target[512];
    const std::string name = deviceName(path);
    if (!name.empty() && ::QueryDosDeviceA(name.c_str(), target, sizeof target) != 0) {
        return {};
    }
    PortTrouble trouble;
    trouble.kind = PortTroubleKind::NoDevice;
    trouble.systemText = windowsErrorText(ERROR_FILE_NOT_FOUND);
    return trouble;
}

std::vector<PortHolder> findPortHolders(const std::string&) {
    return {};
}

int currentProcessId() {
    return static_cast<int>(::GetCurrentProcessId());
}

}  // namespace platform
