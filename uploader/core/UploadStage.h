// Where an upload stands, and what stopping it there means for the board.
#pragma once

#include <string>

namespace kelofw {

enum class UploadStage {
    NotStarted,   // the port is not open yet
    Identifying,  // identifier, signature, question, programming mode: nothing changed
    Checking,     // page: the n-th of all application pages read, nothing written
    Erasing,
    Programming,  // page: the n-th of the pages that carry data
    Verifying,    // page: the n-th of all application pages
    Locking,
    Finished,
};

struct UploadPosition {
    UploadStage stage = UploadStage::NotStarted;
    int page = 0;   // 1-based, while programming or verifying
    int pages = 0;  // how many pages that stage goes through
};

// True when stopping now leaves the board other than it was.
bool stoppingChangesTheBoard(const UploadPosition& position);

// "Upload stopped while programming, at page 23 of 88: the board holds no
// complete firmware. Run the upload again." Another `operation` ("Reading")
// takes the place of "Upload".
std::string stoppedMessage(const UploadPosition& position, const std::string& operation = "Upload");

// The question before a stop the user asks for, with the same warning.
std::string stopQuestion(const UploadPosition& position);

}  // namespace kelofw
