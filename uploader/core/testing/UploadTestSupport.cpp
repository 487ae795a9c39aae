/*
 * Builds the inputs and fakes used by the uploader's tests: HEX text written from a flash image, a
 * fixed pseudo-random firmware, a view that logs each call, and a tick source that stops waiting
 * while the board is silent. RecordingView keeps one ordered event log plus separate progress and
 * message lists, so a test can check both what happened and in what order.
 */
#include "testing/UploadTestSupport.h"

#include <algorithm>
#include <fstream>
#include <span>

namespace kelofw::testing {

void writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void writeHexFile(const std::string& path, const FlashImage& image, int limit,
                  const std::string& lineEnd) {
    std::string text;
    // Steps in 16-byte runs and leaves out any run of only 0xFF bytes. The blank page at 128 gives
    // no records for 128 to 255, while the page at 1024, with its single 0x00 at 1101, gives only
    // the run starting at 1088.
    for (int a = 0; a < limit; a += 16) {
        const std::span<const std::uint8_t> run(image.data() + a, 16);
        if (std::any_of(run.begin(), run.end(), [](std::uint8_t b) { return b != 0xFF; })) {
            text += toHexRecord(run, a, 0) + lineEnd;
        }
    }
    text += toHexRecord({}, 0, 1) + lineEnd;
    writeTextFile(path, text);
}

FlashImage sampleFirmware() {
    FlashImage image{};
    resetImage(image);
    std::uint32_t state = 12345;
    for (int a = 0; a < 14336; ++a) {
        // The seed is fixed, so every call gives the same bytes.
        state = state * 1103515245u + 12345u;
        image[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(state >> 16);
    }
    // Blank pages: the first after the vectors, one in the middle, the last.
    for (const int page : {128, 7168, 14208}) {
        std::fill_n(image.begin() + page, 128, std::uint8_t{0xFF});
    }
    // A page with a single byte set, and 0xFF bytes scattered in the others.
    std::fill_n(image.begin() + 1024, 128, std::uint8_t{0xFF});
    image[1024 + 77] = 0x00;
    image[300] = 0xFF;
    return image;
}

void RecordingView::replaceResponse(const std::string& text) {
    response = text;
    events.push_back("replace:" + text);
}

void RecordingView::appendResponse(const std::string& text) {
    response += text;
    events.push_back("append:" + text);
}

void RecordingView::showProgress(double percent) {
    progress.push_back(percent);
}

void RecordingView::clearProgress() {
    events.push_back("clear");
}

void RecordingView::showWarning(const std::string& message) {
    messages.push_back(message);
    events.push_back("warning:" + message);
}

void RecordingView::showInformation(const std::string& message) {
    messages.push_back(message);
    events.push_back("information:" + message);
}

bool RecordingView::askYesNo(const std::string& question) {
    events.push_back("question:" + question);
    // Lets a test act while the question is still open, before the answer is returned.
    if (onQuestion) {
        onQuestion();
    }
    return answerYes;
}

void RecordingView::setBusy(bool on) {
    busy = on;
    events.push_back(on ? "busy" : "idle");
}

int QuietLineTicks::waitForDataOrTick(platform::WaitHandle port) {
    if (!m_quiet()) {
        return m_clock.waitForDataOrTick(port);
    }
    // Bytes already waiting return 0 without a tick, so a reply that comes late is still read.
    if (platform::waitForHandle(port, {})) {
        return 0;  // something came after all: read it first
    }
    ++quietTicks;
    return 1;
}

}  // namespace kelofw::testing
