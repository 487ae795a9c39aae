// Any file as firmware: loading it either fails with a message or gives an
// image that survives being written out as HEX and loaded again; the upload
// then either stops before the port with a message, or (the board being
// perfect) puts exactly that image into the board, and ends with the port closed.
#include <algorithm>
#include <fstream>
#include <span>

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

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Every slot of the image as HEX data records, blank runs left out.
std::string hexText(const FlashImage& image) {
    std::string text;
    for (int a = 0; a < kImageSlots; a += 16) {
        const auto length = std::min(16, kImageSlots - a);
        const std::span<const std::uint8_t> run(image.data() + a, static_cast<std::size_t>(length));
        if (std::any_of(run.begin(), run.end(), [](std::uint8_t b) { return b != 0xFF; })) {
            text += toHexRecord(run, a, 0) + "\r\n";
        }
    }
    return text + toHexRecord({}, 0, 1) + "\r\n";
}

FlashImage blankImage() {
    FlashImage image;
    image.fill(0xFF);
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchFolder::path() + "/firmware.hex";
    writeFile(path, data, size);

    FlashImage loaded = blankImage();
    const HexLoad load = loadIntelHex(path, loaded);
    FUZZ_CHECK(load.complete == load.message.empty());
    if (load.complete) {
        const std::string again = ScratchFolder::path() + "/again.hex";
        std::ofstream(again, std::ios::binary | std::ios::trunc) << hexText(loaded);
        FlashImage reloaded = blankImage();
        FUZZ_CHECK(loadIntelHex(again, reloaded).complete);
        FUZZ_CHECK(reloaded == loaded);
    }

    testing::RecordingView view;
    FakeBoardLine line;
    InstantTicks ticks;
    ReplyWait wait(line, ticks);
    FlashImage image = blankImage();
    UploadSequence sequence(image, line, wait, view);
    const UploadOutcome outcome = sequence.run(path, 3);

    const bool startable = firstLineTest(path) == FirstLine::Pass && load.complete;
    FUZZ_CHECK(!line.isOpen());
    FUZZ_CHECK(line.writesWhileClosed == 0);
    if (!startable) {
        FUZZ_CHECK(outcome == UploadOutcome::NotStarted);
        FUZZ_CHECK(line.opens == 0);
        FUZZ_CHECK(view.messages.size() == 1 && !view.messages[0].empty());
        return 0;
    }
    FUZZ_CHECK(outcome == UploadOutcome::Uploaded);
    FUZZ_CHECK(line.opens == 1);
    FUZZ_CHECK(
        std::equal(loaded.begin(), loaded.begin() + kApplicationSize, line.board.flash().begin()));
    FUZZ_CHECK(line.board.lockByte() == kLockByte);
    return 0;
}
