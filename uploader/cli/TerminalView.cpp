/*
 * Turns the upload's texts into what a terminal may safely show, and keeps one terminal line in
 * order. Response text is printed and its unfinished last line remembered in m_line, so that the
 * progress bar can be drawn after it and erased by rewriting that line. Messages and the question
 * first end the line. terminalText escapes bytes from the board or the file, messageText escapes
 * our own texts but keeps valid UTF-8, and progressBar formats the bar the view redraws.
 */
#include "TerminalView.h"

#include <cmath>

namespace kelofw {

namespace {

constexpr int kBarWidth = 30;
// A carriage return, then the ANSI erase-to-end-of-line sequence: the cursor goes back to the
// line's start, so the old bar vanishes before the line is rewritten.
constexpr const char* kClearLine = "\r\x1b[K";

void appendEscaped(std::string& text, unsigned char c) {
    static const char* const digits = "0123456789ABCDEF";
    text += "\\x";
    text += digits[c >> 4];
    text += digits[c & 0x0F];
}

// The length of the UTF-8 sequence of a printable character at `i`; 0 when the
// bytes there are none (a stray byte, an overlong or cut-off sequence) or name
// a C1 control, which terminals may act on like ESC.
std::size_t printableUtf8Length(const std::string& text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (next & 0x3F);
    }
    // Indexed by length. A code below its entry is overlong (E0 80 AF yields 0x2F, under 0x800),
    // and 0x80 to 0x9F are C1 controls (C2 9B yields 0x9B). Both return 0, as do surrogates.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
        code <= 0x9F) {
        return 0;
    }
    return length;
}

}  // namespace

// Bytes are taken one at a time, never as UTF-8. A lone LF or CR is escaped like any control byte,
// and a byte from 0x80 up becomes two bytes: 0xE9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
std::string terminalText(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            appendEscaped(text, c);
        } else if (c >= 0x80) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// A byte that starts no printable sequence is escaped alone, and the next byte is judged afresh:
// in C3 followed by '(' only C3 shows as \xC3 and the parenthesis stays.
std::string messageText(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            shown += '\n';
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            appendEscaped(shown, c);
        } else if (c < 0x80) {
            shown += static_cast<char>(c);
        } else if (const std::size_t length = printableUtf8Length(text, i); length > 0) {
            shown.append(text, i, length);
            i += length - 1;
        } else {
            appendEscaped(shown, c);
        }
    }
    return shown;
}

std::string progressBar(double percent, std::chrono::steady_clock::duration elapsed,
                        std::optional<std::chrono::steady_clock::duration> left) {
    // Whole cells, rounded down: 75 % of 30 is 22.5, so 22 '#' and 8 '-'.
    const int filled = static_cast<int>(std::floor(percent / 100 * kBarWidth));
    const auto minutesAndSeconds = [](std::chrono::steady_clock::duration time) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time).count();
        char text[32];
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
        return std::string(text);
    };
    char percentText[16];
    std::snprintf(percentText, sizeof percentText, "] %3d%% ", static_cast<int>(percent));
    std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + percentText +
                      minutesAndSeconds(elapsed);
    if (left) {
        bar += ", " + minutesAndSeconds(*left) + " left";
    }
    return bar;
}

TerminalView::TerminalView(std::FILE* out, std::FILE* err, std::FILE* in, Options options)
    : m_out(out), m_err(err), m_in(in), m_options(options) {}

// Only the first busy start sets the clock; later calls and setBusy(false) leave it, so elapsed
// time runs across every stage.
void TerminalView::setBusy(bool busy) {
    if (busy && !m_start) {
        m_start = now();
    }
}

void TerminalView::print(const std::string& text) {
    const std::string shown = terminalText(text);
    std::fputs(shown.c_str(), m_out);
    const auto lastBreak = shown.rfind('\n');
    // m_line keeps what follows the last line break printed, or grows by this text when it has
    // none; redrawLine rewrites it under the bar.
    m_line = lastBreak == std::string::npos ? m_line + shown : shown.substr(lastBreak + 1);
    std::fflush(m_out);
}

void TerminalView::redrawLine(const std::string& suffix) {
    std::fputs(kClearLine, m_out);
    std::fputs(m_line.c_str(), m_out);
    std::fputs(suffix.c_str(), m_out);
    std::fflush(m_out);
}

// Erases the bar but keeps the response's text, and breaks the line only when text is on it, so a
// second call adds no blank line.
void TerminalView::endLine() {
    if (m_barShown) {
        redrawLine("");
        m_barShown = false;
    }
    if (!m_line.empty()) {
        std::fputs("\n", m_out);
        m_line.clear();
    }
    std::fflush(m_out);
}

void TerminalView::replaceResponse(const std::string& text) {
    endLine();
    print(text);
}

// Unlike replaceResponse, the line stays open, so "OK" continues "Programming..." once the bar is
// wiped off it.
void TerminalView::appendResponse(const std::string& text) {
    if (m_barShown) {
        redrawLine("");
        m_barShown = false;
    }
    print(text);
}

void TerminalView::showProgress(double percent) {
    if (!m_options.drawBar) {
        return;
    }
    const auto time = now();
    if (!m_start) {
        m_start = time;
    }
    // A drop in percent means a new run (verifying after programming) and restarts the rate, as
    // clearProgress does.
    if (!m_barStart || percent < m_barStart->percent) {
        m_barStart = BarStart{time, percent};
    }
    std::optional<std::chrono::steady_clock::duration> left;
    if (percent > m_barStart->percent) {
        // The rate since the bar's run began, applied to what remains.
        const auto spent = time - m_barStart->time;
        // A run starting at 50 % that reaches 75 % 10 s later gives 10 s x (25 / 25) = 10 s left.
        // A run's first call has no difference to divide by, so no time left is shown.
        left = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            spent * ((100 - percent) / (percent - m_barStart->percent)));
    }
    redrawLine((m_line.empty() ? "" : " ") + progressBar(percent, time - *m_start, left));
    m_barShown = true;
}

void TerminalView::clearProgress() {
    m_barStart.reset();
    if (m_barShown) {
        redrawLine("");
        m_barShown = false;
    }
}

// Ending the line first keeps a message off a half-written response line and removes the bar;
// flushing keeps out and err in order.
void TerminalView::message(std::FILE* stream, const std::string& text) {
    endLine();
    std::fputs((messageText(text) + "\n").c_str(), stream);
    std::fflush(stream);
}

void TerminalView::showWarning(const std::string& message) {
    this->message(m_err, message);
}

void TerminalView::showInformation(const std::string& message) {
    this->message(m_out, message);
}

bool TerminalView::askYesNo(const std::string& question) {
    endLine();
    for (;;) {
        std::fputs((messageText(question) + " [Y/n] ").c_str(), m_out);
        if (m_options.assumeYes) {
            std::fputs("y (--yes)\n", m_out);
            std::fflush(m_out);
            return true;
        }
        std::fflush(m_out);
        char answer[64];
        // fgets fails at end of input or on a read error. On POSIX this includes a read cut short
        // by a stop signal, since its handler is installed without restart.
        if (std::fgets(answer, sizeof answer, m_in) == nullptr) {
            std::fputs("\n", m_out);
            return false;  // no one to answer: the safe side
        }
        std::string word(answer);
        while (!word.empty() &&
               (word.back() == '\n' || word.back() == '\r' || word.back() == ' ')) {
            word.pop_back();
        }
        // An empty line, once trailing CR, LF and spaces are removed, takes the default shown by
        // the capital Y. An answer matching neither list prints the question again.
        if (word.empty() || word == "y" || word == "Y" || word == "yes" || word == "Yes") {
            return true;
        }
        if (word == "n" || word == "N" || word == "no" || word == "No") {
            return false;
        }
    }
}

}  // namespace kelofw
