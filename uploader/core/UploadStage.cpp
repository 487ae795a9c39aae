/*
 * Builds the texts shown when an upload is stopped, or is about to be, from an UploadPosition.
 * where() names the stage and, for the three page-counting stages, the page reached; consequence()
 * says what that stage leaves on the board. stoppedMessage and stopQuestion join the two parts,
 * and stoppingChangesTheBoard sorts stages by whether a stop alters the board.
 */
#include "UploadStage.h"

namespace kelofw {

namespace {

constexpr const char* kCrLf = "\r\n";

// "while programming, at page 23 of 88"
std::string where(const UploadPosition& position) {
    // Only Checking, Programming and Verifying call this, so page numbers in other stages are
    // ignored; page 23 of pages 88 gives ", at page 23 of 88", with no range check on either
    // value.
    const auto atPage = [&position] {
        return ", at page " + std::to_string(position.page) + " of " +
               std::to_string(position.pages);
    };
    switch (position.stage) {
        case UploadStage::NotStarted:
        case UploadStage::Identifying:
            return "before anything was written";
        case UploadStage::Checking:
            return "while reading the board" + atPage();
        case UploadStage::Erasing:
            return "while erasing";
        case UploadStage::Programming:
            return "while programming" + atPage();
        case UploadStage::Verifying:
            return "while verifying" + atPage();
        case UploadStage::Locking:
            return "while setting the lock bits";
        case UploadStage::Finished:
            return "after the upload had ended";
    }
    // Reached only by a value outside the listed enumerators, which yields an empty string.
    return {};
}

std::string consequence(const UploadPosition& position) {
    switch (position.stage) {
        case UploadStage::NotStarted:
        case UploadStage::Identifying:
            return "the board still holds its firmware.";
        case UploadStage::Checking:
            return "nothing was written to the board.";
        case UploadStage::Erasing:
        case UploadStage::Programming:
            return "the board holds no complete firmware. Run the upload again.";
        case UploadStage::Verifying:
            return "the firmware is written but was not checked. Run the upload again.";
        case UploadStage::Locking:
            return "the firmware is written and checked, but its lock bits are not set. Run the "
                   "upload again.";
        case UploadStage::Finished:
            return "the firmware is uploaded.";
    }
    return {};
}

}  // namespace

// True exactly for Erasing, Programming, Verifying and Locking, the stages whose consequence ends
// with "Run the upload again."
bool stoppingChangesTheBoard(const UploadPosition& position) {
    return position.stage != UploadStage::NotStarted &&
           position.stage != UploadStage::Identifying && position.stage != UploadStage::Checking &&
           position.stage != UploadStage::Finished;
}

std::string stoppedMessage(const UploadPosition& position, const std::string& operation) {
    // With operation "Reading" and stage Erasing this gives "Reading stopped while erasing: the
    // board holds no complete firmware. Run the upload again."
    return operation + " stopped " + where(position) + ": " + consequence(position);
}

std::string stopQuestion(const UploadPosition& position) {
    // The CR LF puts the yes/no question on its own line after the warning sentence.
    return "The upload is running. If it is stopped now, " + where(position) + ", " +
           consequence(position) + kCrLf + "Stop the upload?";
}

}  // namespace kelofw
