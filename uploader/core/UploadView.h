// What the upload sequence shows the user and asks of them. The window and the
// command line each implement it; neither knows the sequence's rules.
#pragma once

#include <string>

namespace kelofw {

class UploadView {
public:
    virtual ~UploadView() = default;

    // The response box. Texts are raw bytes with CR LF line breaks.
    virtual void replaceResponse(const std::string& text) = 0;
    virtual void appendResponse(const std::string& text) = 0;

    // The progress bar: a bar from the left over `percent` (0 to 100) of its width.
    virtual void showProgress(double percent) = 0;
    virtual void clearProgress() = 0;

    // Message boxes captioned with the program's name.
    virtual void showWarning(const std::string& message) = 0;
    virtual void showInformation(const std::string& message) = 0;
    // Yes and No, Yes the default. True for Yes.
    virtual bool askYesNo(const std::string& question) = 0;

    // On from the port's opening until it is closed: the Upload button is off and
    // the busy pointer shows.
    virtual void setBusy(bool busy) = 0;
};

}  // namespace kelofw
