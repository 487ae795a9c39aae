// The device-control block configure() hands to SetCommState for a line
// setting: raw 8-bit mode, no flow control, DTR and RTS on. A pure function,
// so that what is sent for every setting can be checked without a port.
#pragma once

#include <windows.h>

#include "SerialPort.h"

namespace platform {

inline constexpr char kXonChar = 0x11;   // DC1, the usual XON
inline constexpr char kXoffChar = 0x13;  // DC3, the usual XOFF

// `current` is what GetCommState returned; the fields that a driver may fill as
// it likes are set here, so that no driver's leftovers reach SetCommState.
DCB commStateFor(const DCB& current, const LineSettings& settings);

}  // namespace platform
