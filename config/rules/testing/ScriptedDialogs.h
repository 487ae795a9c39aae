// Test helper: answers the window's message boxes, save dialogs and opener
// requests from a script, and notes every request the script did not foresee.
//
// Tests list what they expect, in order, with the answer to give; afterwards
// problems() names each unexpected or mismatched request and each expected one
// that never came. `whileOpen` runs while a box is "open", as the real modal
// loop would run the link timers.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UserDialogs.h"

namespace configui::testing {

class ScriptedDialogs : public UserDialogs {
public:
    using Hook = std::function<void()>;

    void expectMessage(const std::string& text, Hook whileOpen = {});
    void expectQuestion(const std::string& text, bool answerOk, Hook whileOpen = {});
    // A path to answer with, or nothing for Cancel.
    void expectSaveFile(std::optional<std::string> path);
    // `result` false: the opener fails, and the caller hears of it at once.
    void expectOpen(const std::string& path, bool result);
    void expectAbout();

    void showMessage(const std::string& text) override;
    bool askOkCancel(const std::string& text) override;
    std::optional<std::string> chooseSaveFile() override;
    void openWithDesktop(const std::string& path, std::function<void()> whenFailed) override;
    void showAbout() override;

    // Everything that went against the script; empty when all went as listed.
    std::vector<std::string> problems() const;
    // The messages shown, in order (expected or not).
    const std::vector<std::string>& messagesShown() const { return m_shown; }

private:
    enum class Kind { Message, Question, SaveFile, Open, About };
    struct Expectation {
        Kind kind;
        std::string text;
        bool answer = false;
        std::optional<std::string> path;
        Hook whileOpen;
    };

    // The next expectation if it is of this kind and text; notes a problem otherwise.
    std::optional<Expectation> take(Kind kind, const std::string& text);

    std::deque<Expectation> m_script;
    std::vector<std::string> m_problems;
    std::vector<std::string> m_shown;
};

// A request's text made readable in a failure report ("\n" shown as \n).
std::string printable(const std::string& text);

}  // namespace configui::testing
