/*
 * Runs the manual Send test: clears an earlier interrupt, opens the port at 19200 baud, writes the
 * text and waits for one byte.
 */
#include "SendTest.h"

namespace kelofw {

void runSendTest(UploaderPort& port, ReplyWait& wait, UploadView& view,
                 std::optional<int> portNumber, const std::string& text) {
    if (!portNumber) {
        view.showWarning("Select a Comm port to be used");
        return;
    }
    wait.clearInterrupt();
    port.openPort(*portNumber, 19200);
    wait.setTickLimit(kSendTicks);
    port.writeBytes(text);
    wait.waitForReply(1);
    // An interrupted wait leaves the response box unchanged.
    if (!wait.interrupted()) {
        view.replaceResponse(wait.replyBytes());
    }
    port.closePort();
}

}  // namespace kelofw
