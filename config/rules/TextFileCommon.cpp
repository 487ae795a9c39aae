/*
 * Converts line ends to CR LF and words the save-failure message for both platform writers.
 */
#include "TextFile.h"

namespace configui {

std::string withCrLf(const std::string& text) {
    std::string out;
    // Allows one CR per 16 characters; more simply grows the string.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::string saveFailedMessage(const std::string& path, const std::string& error) {
    return "The file could not be saved:\n" + path + "\n" + error;
}

}  // namespace configui
