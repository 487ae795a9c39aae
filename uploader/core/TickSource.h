// What a reply wait does between two reads of the port.
#pragma once

namespace kelofw {

inline constexpr int kTickMs = 100;

class TickSource {
public:
    virtual ~TickSource() = default;

    // Sleeps until `fd` (when not -1) has something to read or the next 100 ms
    // tick is due, letting other pending work run meanwhile (a window's events).
    // Returns how many ticks fell due; a source whose ticks reach the wait by
    // other means (a window's timer calling ReplyWait::tick) returns 0.
    virtual int waitForDataOrTick(int fd) = 0;
};

}  // namespace kelofw
