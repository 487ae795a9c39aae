// A COM port as people type it on a command line: "COM3", "com3" or just "3".
#pragma once

#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

namespace platform {

// The number named by `text`, when it is one from 1 to `highest` without a
// leading zero; nothing otherwise.
inline std::optional<int> parseComNumber(std::string_view text, int highest) {
    const auto isLetter = [&](std::size_t i, char letter) {
        return std::toupper(static_cast<unsigned char>(text[i])) == letter;
    };
    if (text.size() > 3 && isLetter(0, 'C') && isLetter(1, 'O') && isLetter(2, 'M')) {
        text.remove_prefix(3);
    }
    if (text.empty() || text[0] == '0') {
        return std::nullopt;
    }
    int number = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), number);
    if (parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size() || number < 1 ||
        number > highest) {
        return std::nullopt;
    }
    return number;
}

}  // namespace platform
