/*
 * Tests TerminalView through Terminal, which points the view at in-memory output streams and at a
 * temporary file holding the typed answers. It also replaces the view's clock, so each test sets
 * the elapsed time itself. The cases cover line handling, the escaping of board bytes and file
 * names, answers to the question, and the bar's redraws with their times.
 */
#include "TerminalView.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kelofw {
namespace {

// A view writing into memory, answering from `input`.
class Terminal {
public:
    // Members are initialised in declaration order, so the buffer pointers and sizes exist before
    // open_memstream takes their addresses, and view is built last from the opened streams.
    explicit Terminal(TerminalView::Options options, const std::string& input = "")
        : m_input(input),
          m_out(open_memstream(&m_outText, &m_outSize)),
          m_err(open_memstream(&m_errText, &m_errSize)),
          m_in(std::tmpfile()),
          view(m_out, m_err, m_in, options) {
        std::fputs(m_input.c_str(), m_in);
        // Rewound so that the view's first fgets reads the input from its start.
        std::rewind(m_in);
        view.now = [this] { return m_start + elapsed; };
    }
    ~Terminal() {
        // The memory streams are closed before their buffers are freed; after fclose the buffer
        // belongs to the caller.
        std::fclose(m_in);
        std::fclose(m_out);
        std::fclose(m_err);
        std::free(m_outText);
        std::free(m_errText);
    }
    std::string out() {
        // Flushing brings m_outText and m_outSize up to everything written so far.
        std::fflush(m_out);
        return std::string(m_outText, m_outSize);
    }
    std::string err() {
        std::fflush(m_err);
        return std::string(m_errText, m_errSize);
    }

private:
    std::string m_input;
    char* m_outText = nullptr;
    std::size_t m_outSize = 0;
    char* m_errText = nullptr;
    std::size_t m_errSize = 0;
    std::FILE* m_out;
    std::FILE* m_err;
    std::FILE* m_in;
    std::chrono::steady_clock::time_point m_start{};

public:
    std::chrono::steady_clock::duration elapsed{};
    TerminalView view;
};

TEST(TerminalView, ShowsTheResponseTextsAndMessagesAsLines) {
    Terminal terminal({false, true});
    auto& view = terminal.view;
    view.replaceResponse("Device: KELOINT");
    view.appendResponse("\r\nSig: 06:94:1E");
    EXPECT_TRUE(view.askYesNo("Kelo Interface Bootloader found\r\nOK to start?"));
    view.replaceResponse("Erasing device...");
    view.appendResponse("OK\r\n");
    view.appendResponse("Programming...");
    view.showProgress(50);  // no bar in a pipe
    view.appendResponse("OK\r\n");
    view.showInformation("Firmware has been successfully uploaded\r\nRepower the board");
    // Nothing from showProgress appears between "Programming..." and "OK", and --yes echoes "y
    // (--yes)" after the prompt.
    EXPECT_EQ(terminal.out(),
              "Device: KELOINT\nSig: 06:94:1E\n"
              "Kelo Interface Bootloader found\nOK to start? [Y/n] y (--yes)\n"
              "Erasing device...OK\nProgramming...OK\n"
              "Firmware has been successfully uploaded\nRepower the board\n");
    EXPECT_EQ(terminal.err(), "");
}

TEST(TerminalView, WarningEndsTheLineAndGoesToStandardError) {
    Terminal terminal({false, false});
    terminal.view.replaceResponse("Device: KE\x01\xE9");
    terminal.view.showWarning("Incorrect response from board\r\nEnsure ...");
    // 0x01 is escaped and Latin-1 0xE9 becomes C3 A9; the warning first ends the open response
    // line on out.
    EXPECT_EQ(terminal.out(), "Device: KE\\x01\xC3\xA9\n");
    EXPECT_EQ(terminal.err(), "Incorrect response from board\nEnsure ...\n");
}

// A firmware file's name is shown in the question: whatever bytes it holds,
// only text reaches the terminal.
TEST(TerminalView, FileNamesInMessagesShowAsText) {
    // Each name is shown once inside the question on out and once in a warning on err; the last
    // case holds bytes that messageText must escape one by one.
    const std::pair<std::string, std::string> cases[] = {
        {"/fw/\x1b]0;owned\x07\x1b[2J.hex", "/fw/\\x1B]0;owned\\x07\\x1B[2J.hex"},
        {"/fw/a\nb\tc\rd\x7f.hex", "/fw/a\\x0Ab\\x09c\\x0Dd\\x7F.hex"},
        {"/fw/caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xa5.hex",
         "/fw/caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xa5.hex"},  // UTF-8 stays
        {"/fw/\xc2\x9b"
         "2J\xff\xc3(\xe0\x80\xaf\xed\xa0\x80\xc3",
         "/fw/\\xC2\\x9B2J\\xFF\\xC3(\\xE0\\x80\\xAF\\xED\\xA0\\x80\\xC3"},  // C1, no UTF-8
    };
    for (const auto& [name, shown] : cases) {
        Terminal terminal({false, true});
        EXPECT_TRUE(
            terminal.view.askYesNo("Board found\r\nwith this data:" + name + "\r\nOK to start?"));
        EXPECT_EQ(terminal.out(),
                  "Board found\nwith this data:" + shown + "\nOK to start? [Y/n] y (--yes)\n");
        terminal.view.showWarning("Cannot open " + name);
        EXPECT_EQ(terminal.err(), "Cannot open " + shown + "\n");
    }
}

TEST(TerminalView, QuestionReadsAnAnswerYesByDefault) {
    // An empty line means yes, end of input means no, and an unknown answer is asked again until
    // "n" comes.
    const std::pair<std::string, bool> cases[] = {
        {"\n", true},    {"y\n", true}, {"yes\n", true},       {"n\n", false},
        {"No\n", false}, {"", false},   {"maybe\nn\n", false},
    };
    for (const auto& [input, expected] : cases) {
        Terminal terminal({false, false}, input);
        EXPECT_EQ(terminal.view.askYesNo("OK to start?"), expected) << input;
    }
}

TEST(TerminalView, BarRedrawsTheLineWithPercentElapsedAndTimeLeft) {
    Terminal terminal({true, true});
    auto& view = terminal.view;
    view.setBusy(true);  // the clock starts when the port opens
    view.replaceResponse("Programming...");
    terminal.elapsed = std::chrono::seconds(72);
    view.showProgress(50);  // the bar's first step: no rate yet
    terminal.elapsed = std::chrono::seconds(82);
    view.showProgress(75);  // 25 % in 10 s: the last 25 % take 10 s more
    view.appendResponse("OK\r\n");
    // A new run of the bar (verifying) measures its own rate.
    view.clearProgress();
    view.appendResponse("Verifying...");
    view.showProgress(0);
    terminal.elapsed = std::chrono::seconds(92);
    view.showProgress(10);
    // The bar follows "Programming..." after a space. 0 % at 82 s shows no time left, and 10 % ten
    // seconds later gives 10 s x 90 / 10 = 1:30 left, while elapsed time still counts from
    // setBusy.
    EXPECT_EQ(terminal.out(),
              "Programming..."
              "\r\x1b[KProgramming... [###############---------------]  50% 1:12"
              "\r\x1b[KProgramming... [######################--------]  75% 1:22, 0:10 left"
              "\r\x1b[KProgramming...OK\n"
              "Verifying..."
              "\r\x1b[KVerifying... [------------------------------]   0% 1:22"
              "\r\x1b[KVerifying... [###---------------------------]  10% 1:32, 1:30 left");
}

}  // namespace
}  // namespace kelofw
