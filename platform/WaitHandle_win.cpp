#include "WaitHandle.h"

#include <windows.h>

#include <thread>

namespace platform {

bool waitForHandle(WaitHandle handle, std::chrono::nanoseconds timeout) {
    using namespace std::chrono;
    // Round up: a wait cut short by rounding would come back before anything is due.
    const auto ms = timeout.count() <= 0 ? 0 : ceil<milliseconds>(timeout).count();
    if (!handle.valid()) {
        std::this_thread::sleep_for(milliseconds(ms));
        return false;
    }
    const HANDLE event = reinterpret_cast<HANDLE>(handle.native());
    return ::WaitForSingleObject(event, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
}

}  // namespace platform
