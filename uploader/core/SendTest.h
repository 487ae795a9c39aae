// The manual Send test: one command written to the port, the first reply shown.
#pragma once

#include <optional>
#include <string>

#include "ReplyWait.h"
#include "UploadView.h"
#include "UploaderPort.h"

namespace kelofw {

inline constexpr int kSendTicks = 100;

// Opens COM port `portNumber`, writes `text` as it stands (no line end), waits up
// to 10 s for at least one byte and puts what came into the response box. With no
// port picked it warns and touches nothing.
void runSendTest(UploaderPort& port, ReplyWait& wait, UploadView& view,
                 std::optional<int> portNumber, const std::string& text);

}  // namespace kelofw
