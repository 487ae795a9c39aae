// Text between this software (UTF-8) and the Win32 wide-character calls
// (UTF-16), for file names, device names and the system's messages. The "A"
// calls would go through the ANSI code page instead and lose every letter
// outside it.
#pragma once

#include <string>

namespace platform {

// Bytes that are no UTF-8 become U+FFFD.
std::wstring wideFromUtf8(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string utf8FromWide(const std::wstring& wide);
std::string utf8FromWide(const wchar_t* wide);

}  // namespace platform
