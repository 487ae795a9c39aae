// What a reply wait does between two reads of the port.
#pragma once

#include "WaitHandle.h"

namespace kelofw {

inline constexpr int kTickMs = 100;

class TickSource {
public:
    virtual ~TickSource() = default;

    // Sleeps until `port` (when valid) has something to read or the next 100 ms
    // tick is due, letting other pending work run meanwhile (a window's events).
    // Returns how many ticks fell due; a source whose ticks reach the wait by
    // other means (a window's timer calling ReplyWait::tick) returns 0.
    virtual int waitForDataOrTick(platform::WaitHandle port) = 0;
};

}  // namespace kelofw
