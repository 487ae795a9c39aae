// The upload of a good firmware file while the line misbehaves as the input
// says: silence, wrong or cut-short replies, a hang-up, the window closing
// mid-wait or while the question is open, the user saying No. Whatever comes,
// the upload ends with the port closed and the view no longer busy, says why
// it stopped, and sends nothing after being told to end.
#include <fuzzer/FuzzedDataProvider.h>

#include "FakeBoardLine.h"
#include "FuzzCheck.h"
#include "HexImage.h"
#include "ReplyWait.h"
#include "ScratchFolder.h"
#include "UploadSequence.h"
#include "testing/UploadTestSupport.h"

using namespace kelofw;
using namespace fuzzing;

namespace {

// Two pages of data, one in the middle: a short upload with every step.
const std::string& firmwarePath() {
    static const std::string path = [] {
        FlashImage image{};
        resetImage(image);
        for (int a = 0; a < 128; ++a) {
            image[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(a * 7);
            image[static_cast<std::size_t>(8192 + a)] = static_cast<std::uint8_t>(255 - a);
        }
        const std::string file = ScratchFolder::path() + "/firmware.hex";
        testing::writeHexFile(file, image, kApplicationSize, "\r\n");
        return file;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool answerYes = input.ConsumeBool();
    const bool interruptAtQuestion = input.ConsumeBool();
    // Once the input is used up the line either goes on as the board or falls silent.
    const bool boardAfterScript = input.ConsumeBool();

    testing::RecordingView view;
    FakeBoardLine line;
    InstantTicks ticks;
    ReplyWait wait(line, ticks);
    FlashImage image{};
    UploadSequence sequence(image, line, wait, view);

    bool told = false;
    int writesWhenTold = 0;
    const auto tell = [&] {
        if (!told) {
            told = true;
            writesWhenTold = line.writes;
        }
        wait.interrupt();
    };
    line.nextAction = [&] {
        if (input.remaining_bytes() == 0) {
            return boardAfterScript ? LineAction::Answer : LineAction::Silence;
        }
        return input.PickValueInArray(
            {LineAction::Answer, LineAction::Answer, LineAction::Answer, LineAction::Silence,
             LineAction::Garbage, LineAction::CutShort, LineAction::HangUp, LineAction::Interrupt});
    };
    line.garbage = [&] { return input.ConsumeRandomLengthString(40); };
    line.interrupt = tell;
    view.answerYes = answerYes;
    bool asked = false;
    view.onQuestion = [&] {
        asked = true;
        if (interruptAtQuestion) {
            tell();
        }
    };

    const UploadOutcome outcome = sequence.run(firmwarePath(), 5);

    FUZZ_CHECK(!line.isOpen());
    FUZZ_CHECK(!view.busy);
    FUZZ_CHECK(line.opens == 1);
    FUZZ_CHECK(line.writesWhileClosed == 0);
    if (told) {
        FUZZ_CHECK(line.writes == writesWhenTold);  // nothing sent after the end was asked
    }
    switch (outcome) {
        case UploadOutcome::Uploaded:
            FUZZ_CHECK(!told && asked && answerYes);
            FUZZ_CHECK(view.messages.size() == 1);
            break;
        case UploadOutcome::Failed:
            FUZZ_CHECK(view.messages.size() == 1 && !view.messages[0].empty());
            break;
        case UploadOutcome::Declined:
            FUZZ_CHECK(asked && !answerYes && !told && view.messages.empty());
            break;
        case UploadOutcome::Interrupted:
            FUZZ_CHECK(told && view.messages.empty());
            break;
        case UploadOutcome::NotStarted:
        case UploadOutcome::Identified:
        case UploadOutcome::Verified:
        case UploadOutcome::Unchanged:
        case UploadOutcome::ReadBack:
            FUZZ_CHECK(false);  // the file is good, a port is given, and this is an upload
    }
    return 0;
}
