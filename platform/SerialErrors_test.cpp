// Which errors end a serial line: those of an adapter pulled out, and not those
// of a healthy port that merely refused one call.
#include "SerialErrors_win.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace platform {
namespace {

TEST(SerialErrors, AnUnpluggedAdapterIsGoneAndARefusedCallIsNot) {
    for (const DWORD gone : {ERROR_DEVICE_NOT_CONNECTED, ERROR_DEVICE_REMOVED, ERROR_BROKEN_PIPE,
                             ERROR_GEN_FAILURE, ERROR_OPERATION_ABORTED, ERROR_ACCESS_DENIED}) {
        EXPECT_TRUE(isHangUpError(gone)) << gone;
    }
    for (const DWORD healthy : {ERROR_INVALID_PARAMETER, ERROR_IO_INCOMPLETE, ERROR_IO_PENDING,
                                ERROR_NOT_SUPPORTED, ERROR_INVALID_FUNCTION, ERROR_SEM_TIMEOUT}) {
        EXPECT_FALSE(isHangUpError(healthy)) << healthy;
    }
}

}  // namespace
}  // namespace platform
