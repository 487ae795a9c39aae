/*
 * Turns a PortTrouble, a kind of failure with an optional group, holding processes and system
 * text, into text for the user. troubleCause gives a short cause, troubleLine a full line naming
 * the port and, where one applies, what to do, and noPortLine covers a COM name that matches no
 * present port. Kind None gives an empty string from both switch-based functions.
 */
#include "PortTrouble.h"

namespace platform {

namespace {

// "minicom, process 1234; kelo-sim, process 99"
std::string holderText(const std::vector<PortHolder>& holders) {
    std::string text;
    for (const PortHolder& holder : holders) {
        // Holders are joined by "; ", and one without a program name reads as "a program": one
        // holder with pid 42 and no name gives "a program, process 42".
        text += (text.empty() ? "" : "; ") +
                (holder.program.empty() ? std::string("a program") : holder.program) +
                ", process " + std::to_string(holder.pid);
    }
    return text;
}

}  // namespace

std::string troubleCause(const PortTrouble& trouble) {
    switch (trouble.kind) {
        case PortTroubleKind::None:
            return {};
        case PortTroubleKind::NoDevice:
            return "no such device";
        case PortTroubleKind::PermissionDenied:
            return trouble.accessGroup.empty()
                       ? std::string("permission denied")
                       : "permission denied (" + trouble.accessGroup + " group)";
        case PortTroubleKind::Busy:
            if (!trouble.holders.empty()) {
                return "in use by " + holderText(trouble.holders);
            }
            return "in use by another program";
        case PortTroubleKind::Other:
            return trouble.systemText.empty() ? std::string("cannot be opened")
                                              : trouble.systemText;
    }
    // Reached only for a kind value outside the listed cases.
    return {};
}

std::string troubleLine(const std::string& portName, const std::string& path,
                        const PortTrouble& trouble) {
    // With a path the port reads "COM3 (/dev/ttyUSB0)", without one just "COM3".
    const std::string port = path.empty() ? portName : portName + " (" + path + ")";
    switch (trouble.kind) {
        case PortTroubleKind::None:
            return {};
        case PortTroubleKind::NoDevice:
            return port + ": no such device. Check that the adapter is plugged in.";
        case PortTroubleKind::PermissionDenied:
            // With no group known, the line names the device path, or "the device" when the path
            // is empty.
            if (trouble.accessGroup.empty()) {
                return port + ": permission denied. Ask the administrator for access to " +
                       (path.empty() ? std::string("the device") : path) + ".";
            }
            return port + ": permission denied. Add your user to the " + trouble.accessGroup +
                   " group (sudo usermod -aG " + trouble.accessGroup + " $USER) and log in again.";
        case PortTroubleKind::Busy:
            if (!trouble.holders.empty()) {
                return port + " is in use by another program (" + holderText(trouble.holders) +
                       ")";
            }
            return port + " is in use by another program";
        case PortTroubleKind::Other:
            return port + " cannot be opened: " +
                   (trouble.systemText.empty() ? std::string("unknown error") : trouble.systemText);
    }
    return {};
}

std::string noPortLine(const std::string& portName, const std::string& present) {
    // The caller passes present already formatted; an empty one gives "COM9 names no serial port
    // present now (none is)".
    return portName + " names no serial port present now (" +
           (present.empty() ? std::string("none is") : "present: " + present) + ")";
}

}  // namespace platform
