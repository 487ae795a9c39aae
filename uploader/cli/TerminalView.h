// The upload's view on a terminal: the response box's texts as lines, messages
// as they would read in their boxes, the question read from standard input, and
// (on a terminal) a progress bar with percent, elapsed time and, once the bar
// has moved, the time its run still needs.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "UploadView.h"

namespace kelofw {

class TerminalView : public UploadView {
public:
    struct Options {
        bool drawBar = false;    // output is a terminal that can redraw a line
        bool assumeYes = false;  // --yes
    };
    // Text goes to `out`, warnings to `err`, answers come from `in`.
    TerminalView(std::FILE* out, std::FILE* err, std::FILE* in, Options options);

    void replaceResponse(const std::string& text) override;
    void appendResponse(const std::string& text) override;
    void showProgress(double percent) override;
    void clearProgress() override;
    void showWarning(const std::string& message) override;
    void showInformation(const std::string& message) override;
    bool askYesNo(const std::string& question) override;
    void setBusy(bool busy) override;

    // The clock for elapsed time; tests set their own.
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;

private:
    void print(const std::string& text);
    void redrawLine(const std::string& suffix);
    void endLine();
    void message(std::FILE* stream, const std::string& text);

    std::FILE* m_out;
    std::FILE* m_err;
    std::FILE* m_in;
    Options m_options;
    std::string m_line;  // the response's unfinished last line, as printed
    bool m_barShown = false;
    std::optional<std::chrono::steady_clock::time_point> m_start;  // the port's opening
    // Where the bar's current run (programming, verifying) was first shown,
    // for the rate that gives the time left.
    struct BarStart {
        std::chrono::steady_clock::time_point time;
        double percent;
    };
    std::optional<BarStart> m_barStart;
};

// Bytes from the board or the file shown safely: CR LF becomes a line break,
// other control bytes \xNN, bytes from 0x80 up their Latin-1 letters in UTF-8.
std::string terminalText(const std::string& bytes);

// Our own texts (messages, the question with the file's path): CR LF becomes a
// line break and printable UTF-8 is left as it is. Anything else a file name may
// carry (escape sequences, other control bytes, bytes that are no UTF-8) shows
// as \xNN, so that nothing but text reaches the terminal.
std::string messageText(const std::string& text);

// "[###########-------------------]  37% 0:12, 0:20 left"; without `left`
// (no rate known yet) the part after the elapsed time is missing.
std::string progressBar(double percent, std::chrono::steady_clock::duration elapsed,
                        std::optional<std::chrono::steady_clock::duration> left = std::nullopt);

}  // namespace kelofw
