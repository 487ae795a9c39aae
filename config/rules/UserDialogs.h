// Everything the window asks of the user or the desktop: message boxes, the
// save dialog, the desktop's opener and the about box.
//
// The window's handlers reach the user only through this seam, so tests answer
// each question themselves and fail on one they did not expect. Texts are 8-bit
// characters (Latin-1), as the window's controls hold them.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace configui {

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A message with one OK button. A "\n" in the text breaks the line.
    virtual void showMessage(const std::string& text) = 0;

    // A question with OK and Cancel; true only for OK.
    virtual bool askOkCancel(const std::string& text) = 0;

    // A save dialog that asks before an existing file is overwritten. Gives the
    // chosen full path, or nothing when the user cancelled.
    virtual std::optional<std::string> chooseSaveFile() = 0;

    // Asks the desktop to open a file or folder with its usual program. When
    // that fails (no opener, or no program for the file), `whenFailed` runs:
    // at once, or later when the opener reports its failure.
    virtual void openWithDesktop(const std::string& path, std::function<void()> whenFailed) = 0;

    // The modal "About Kelo Configuration" box.
    virtual void showAbout() = 0;
};

}  // namespace configui
