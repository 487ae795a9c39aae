// Helpers for the uploader's tests: HEX files made from an image, a view that
// records what the user would see, and ticks that run out at once while the
// simulated board stays silent.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ClockTickSource.h"
#include "HexImage.h"
#include "UploadView.h"

namespace kelofw::testing {

// Writes every 16-byte run of `image[0..limit)` that holds a byte other than 0xFF
// as a data record, then an end record, each line ended by `lineEnd`.
void writeHexFile(const std::string& path, const FlashImage& image, int limit = 14336,
                  const std::string& lineEnd = "\r\n");
void writeTextFile(const std::string& path, const std::string& text);

// A firmware image of varied bytes with a few blank pages among them.
FlashImage sampleFirmware();

// Records the view's calls in order as "kind:text" lines.
class RecordingView : public UploadView {
public:
    void replaceResponse(const std::string& text) override;
    void appendResponse(const std::string& text) override;
    void showProgress(double percent) override;
    void clearProgress() override;
    void showWarning(const std::string& message) override;
    void showInformation(const std::string& message) override;
    bool askYesNo(const std::string& question) override;
    void setBusy(bool busy) override;

    bool answerYes = true;
    std::function<void()> onQuestion;  // runs while the question is open

    std::vector<std::string> events;    // without progress, which comes often
    std::vector<double> progress;       // every showProgress value
    std::vector<std::string> messages;  // warnings and informations, in order
    std::string response;               // the response box as it stands
    bool busy = false;
};

// Real 100 ms ticks, except that while `quiet()` holds (the board has stopped
// answering) every pass counts as a tick, so a wait for a withheld reply ends by
// its tick limit without the test sitting through it.
class QuietLineTicks : public TickSource {
public:
    explicit QuietLineTicks(std::function<bool()> quiet) : m_quiet(std::move(quiet)) {}
    int waitForDataOrTick(platform::WaitHandle port) override;
    int quietTicks = 0;  // ticks given without waiting

private:
    std::function<bool()> m_quiet;
    ClockTickSource m_clock;
};

}  // namespace kelofw::testing
