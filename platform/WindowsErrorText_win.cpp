#include "WindowsErrorText.h"

#include "WideText.h"

namespace platform {

std::string windowsErrorText(DWORD error) {
    // The wide call: the message is in the user's language, whose letters the
    // ANSI code page may not hold.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? utf8FromWide(std::wstring(text, length))
                                                        : "system error " + std::to_string(error);
    if (text != nullptr) {
        ::LocalFree(text);
    }
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

}  // namespace platform
