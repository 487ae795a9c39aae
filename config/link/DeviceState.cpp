/*
 * Turns link and device values into the window's texts: the status line for each link state, the
 * clock, and the service due date.
 */
#include "DeviceState.h"

#include "TimeText.h"

namespace devicelink {

std::string statusLineText(const LinkStatus& status) {
    // Each LinkState has its own case, which returns a fixed or a composed line.
    switch (status.state) {
        case LinkState::Stopped:
            return "STATUS: Link is stopped";
        case LinkState::Attempting:
            // secondsRemaining is written in decimal; for 12 the line reads "STATUS: Attempting
            // Connection ,12s remaining".
            return "STATUS: Attempting Connection ," + std::to_string(status.secondsRemaining) +
                   "s remaining";
        case LinkState::ConfigFailed:
            return "STATUS: Port Config Failed";
        case LinkState::PortOpen:
            return "STATUS: Port Open";
        case LinkState::TimedOut:
            // When the port could not be opened, the reason follows on the same line.
            return status.openFailure.empty()
                       ? "STATUS: Port Open timed out"
                       : "STATUS: Port Open timed out - " + status.openFailure;
        case LinkState::Live:
            return "STATUS: Link is live  (Firmware Rev = " + status.firmwareRev + ")";
        case LinkState::NoReply:
            return "STATUS: Error- No Status from kelo";
        case LinkState::NotConnected:
            return "STATUS: Not connected";
    }
    // This is reached only for a state value outside the enumerators, and it yields an empty line.
    return {};
}

std::string clockText(std::optional<std::int64_t> clock) {
    // The date and the time are formatted from the same seconds value and joined by one space.
    return clock ? "Time:" + formatDate(*clock) + " " + formatTime(*clock) : std::string();
}

std::string serviceDueText(std::optional<std::int64_t> serviceDate) {
    // The interval is 364 days in seconds: 364 × 86400 = 31,449,600.
    constexpr std::int64_t kServiceIntervalSeconds = 364LL * 24 * 60 * 60;
    const std::string prefix = "Next due ";
    if (!serviceDate) {
        return prefix;
    }
    // An unset date (before 1970) has no due date either.
    return prefix + formatDate(*serviceDate < 0 ? -1 : *serviceDate + kServiceIntervalSeconds);
}

}  // namespace devicelink
