// The system's own words for a Win32 error code as UTF-8, without the trailing line
// break and full stop, so that they read well inside our messages.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

std::string windowsErrorText(DWORD error);

}  // namespace platform
