#include "ProgressLine.h"

namespace configcli {

void ProgressLine::show(const std::string& text) {
    if (!m_enabled) {
        return;
    }
    // Carriage return, the text, and "erase to the end of the line".
    std::fprintf(m_stream, "\r%s\033[K", text.c_str());
    std::fflush(m_stream);
    m_shown = true;
}

void ProgressLine::clear() {
    if (m_shown) {
        std::fputs("\r\033[K", m_stream);
        std::fflush(m_stream);
        m_shown = false;
    }
}

}  // namespace configcli
