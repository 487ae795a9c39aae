// Which Win32 errors of a serial port mean that its device is gone.
#pragma once

namespace platform {

// Errors that USB serial drivers (and Wine, for a hung-up pseudo-terminal) give
// once the device is no longer there; unplugged adapters also abort pending
// transfers (ERROR_OPERATION_ABORTED) and refuse the handle (ERROR_ACCESS_DENIED).
// A transfer this program cancels itself also ends with ERROR_OPERATION_ABORTED:
// callers that cancel take that result apart from this.
bool isHangUpError(unsigned long error);

}  // namespace platform
