/*
 * Checks the stop texts against exact expected strings. A table covers each stage from Identifying
 * to Locking, and one stopQuestion case covers the question.
 */
#include "UploadStage.h"

#include <gtest/gtest.h>

namespace kelofw {
namespace {

TEST(UploadStage, StoppingTellsWhereAndWhatItMeansForTheBoard) {
    // Each case holds a {stage, page, pages} position, the expected stoppingChangesTheBoard result
    // and the full stoppedMessage text with the default "Upload" operation.
    const struct {
        UploadPosition position;
        bool changesTheBoard;
        const char* stopped;
    } cases[] = {
        {{UploadStage::Identifying, 0, 0},
         false,
         "Upload stopped before anything was written: the board still holds its firmware."},
        {{UploadStage::Checking, 3, 112},
         false,
         "Upload stopped while reading the board, at page 3 of 112: nothing was written to the "
         "board."},
        {{UploadStage::Erasing, 0, 0},
         true,
         "Upload stopped while erasing: the board holds no complete firmware. Run the upload "
         "again."},
        {{UploadStage::Programming, 23, 88},
         true,
         "Upload stopped while programming, at page 23 of 88: the board holds no complete "
         "firmware. Run the upload again."},
        {{UploadStage::Verifying, 40, 112},
         true,
         "Upload stopped while verifying, at page 40 of 112: the firmware is written but was not "
         "checked. Run the upload again."},
        {{UploadStage::Locking, 0, 0},
         true,
         "Upload stopped while setting the lock bits: the firmware is written and checked, but "
         "its lock bits are not set. Run the upload again."},
    };
    // Both checks run on every row, so the message and the flag must agree: Identifying and
    // Checking expect false, while the four writing stages expect true.
    for (const auto& c : cases) {
        EXPECT_EQ(stoppedMessage(c.position), c.stopped);
        EXPECT_EQ(stoppingChangesTheBoard(c.position), c.changesTheBoard);
    }
    // The expected text shows where() and consequence() joined by ", " and the "\r\n" before "Stop
    // the upload?".
    EXPECT_EQ(stopQuestion({UploadStage::Programming, 23, 88}),
              "The upload is running. If it is stopped now, while programming, at page 23 of 88, "
              "the board holds no complete firmware. Run the upload again.\r\nStop the upload?");
}

}  // namespace
}  // namespace kelofw
