#include "SendTest.h"

namespace kelofw {

void runSendTest(UploaderPort& port, ReplyWait& wait, UploadView& view,
                 std::optional<int> portNumber, const std::string& text) {
    if (!portNumber) {
        view.showWarning("Select a Comm port to be used");
        return;
    }
    wait.clearInterrupt();
    port.portopen(*portNumber, 19200);
    wait.setTicklimit(kSendTicks);
    port.portwrite(text);
    wait.RxWait(1);
    if (!wait.interrupted()) {
        view.replaceResponse(wait.rxbuffer());
    }
    port.portclosehandle();
}

}  // namespace kelofw
