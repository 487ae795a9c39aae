// Why a serial port could not be opened, and how to say so to the user.
//
// The kinds and their texts are the same on every system; finding out the
// kind (and who holds a busy port) is the system's part (PortHolder.h).
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class PortTroubleKind {
    None,              // nothing is known to be wrong
    NoDevice,          // no device behind the name now
    PermissionDenied,  // the device is there but this user may not open it
    Busy,              // another program holds it
    Other,             // any other refusal; `systemText` says what
};

// A process that has a serial device open.
struct PortHolder {
    int pid = 0;
    std::string program;  // its command name, as ps shows it
    int descriptors = 1;  // how many of its descriptors lead to the device
};

struct PortTrouble {
    PortTroubleKind kind = PortTroubleKind::None;
    // PermissionDenied: the group whose members may open the device, when
    // membership would help (dialout on Debian).
    std::string accessGroup;
    // Busy: who holds it, where the system lets us see: the process that
    // holds its lock when one does, else every other process that has it open.
    std::vector<PortHolder> holders;
    // The system's own words for the failure.
    std::string systemText;

    explicit operator bool() const { return kind != PortTroubleKind::None; }
};

// One line for a message, naming the port and the cause with its remedy:
//   COM1 (/dev/ttyS0): permission denied. Add your user to the dialout group
//   (sudo usermod -aG dialout $USER) and log in again.
//   COM3 (/dev/ttyUSB0) is in use by another program (minicom, process 1234)
// `portName` is "COM3"; `path` the device, left out when empty.
std::string troubleLine(const std::string& portName, const std::string& path,
                        const PortTrouble& trouble);

// The cause alone, short enough for a status line or a tooltip entry:
// "permission denied (dialout group)", "in use by minicom (process 1234)".
std::string troubleCause(const PortTrouble& trouble);

// "COM7 names no serial port present now (present: COM3, COM5)"; `present`
// is the list as comma-separated names, empty when there is none.
std::string noPortLine(const std::string& portName, const std::string& present);

}  // namespace platform
