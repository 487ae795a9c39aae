/*
 * Plays a test's script of expected dialog requests: the expect calls queue entries, each request
 * the window makes takes the front entry through take, and every mismatch becomes a problem line
 * that problems() reports along with entries still queued.
 */
#include "ScriptedDialogs.h"

#include <utility>

namespace configui::testing {

namespace {

// Indexed by Kind's value, so the names must stay in the enum's order; Kind::Open is 3 and gives
// "open".
const char* kindName(int kind) {
    static const char* const kNames[] = {"message", "question", "save dialog", "open", "about box"};
    return kNames[kind];
}

}  // namespace

// Each newline becomes a backslash followed by n, so a two-line text fits on one report line;
// other bytes pass unchanged.
std::string printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

void ScriptedDialogs::expectMessage(const std::string& text, Hook whileOpen) {
    m_script.push_back({Kind::Message, text, false, std::nullopt, std::move(whileOpen)});
}

void ScriptedDialogs::expectQuestion(const std::string& text, bool answerOk, Hook whileOpen) {
    m_script.push_back({Kind::Question, text, answerOk, std::nullopt, std::move(whileOpen)});
}

void ScriptedDialogs::expectSaveFile(std::optional<std::string> path) {
    m_script.push_back({Kind::SaveFile, {}, false, std::move(path), {}});
}

void ScriptedDialogs::expectOpen(const std::string& path, bool result) {
    m_script.push_back({Kind::Open, path, result, std::nullopt, {}});
}

void ScriptedDialogs::expectAbout() {
    m_script.push_back({Kind::About, {}, false, std::nullopt, {}});
}

std::optional<ScriptedDialogs::Expectation> ScriptedDialogs::take(Kind kind,
                                                                  const std::string& text) {
    const std::string got =
        std::string(kindName(static_cast<int>(kind))) + " \"" + printable(text) + "\"";
    if (m_script.empty()) {
        m_problems.push_back("unexpected " + got);
        return std::nullopt;
    }
    // A mismatched entry is still consumed, so the next request is compared with the entry after
    // it rather than with the same one again.
    Expectation next = std::move(m_script.front());
    m_script.pop_front();
    if (next.kind != kind || next.text != text) {
        m_problems.push_back("expected " + std::string(kindName(static_cast<int>(next.kind))) +
                             " \"" + printable(next.text) + "\", got " + got);
        return std::nullopt;
    }
    // The hook runs only for a matching request, standing in for the modal loop while the box is
    // up.
    if (next.whileOpen) {
        next.whileOpen();
    }
    return next;
}

void ScriptedDialogs::showMessage(const std::string& text) {
    // Recorded before the check, so messagesShown also lists messages the script did not foresee.
    m_shown.push_back(text);
    take(Kind::Message, text);
}

bool ScriptedDialogs::askOkCancel(const std::string& text) {
    const auto expected = take(Kind::Question, text);
    return expected && expected->answer;  // an unforeseen question is cancelled
}

std::optional<std::string> ScriptedDialogs::chooseSaveFile() {
    const auto expected = take(Kind::SaveFile, {});
    // A mismatched or unforeseen save dialog answers as Cancel.
    return expected ? expected->path : std::nullopt;
}

void ScriptedDialogs::openWithDesktop(const std::string& path, std::function<void()> whenFailed) {
    const auto expected = take(Kind::Open, path);
    // whenFailed runs both when the script says the opener fails and when the request was not
    // foreseen.
    if (!(expected && expected->answer) && whenFailed) {
        whenFailed();
    }
}

void ScriptedDialogs::showAbout() {
    take(Kind::About, {});
}

std::vector<std::string> ScriptedDialogs::problems() const {
    std::vector<std::string> all = m_problems;
    // Entries still queued were never requested; each adds a never-came line after the problems
    // seen during the run.
    for (const Expectation& missing : m_script) {
        all.push_back("never came: " + std::string(kindName(static_cast<int>(missing.kind))) +
                      " \"" + printable(missing.text) + "\"");
    }
    return all;
}

}  // namespace configui::testing
