// What a console control event asks of a command-line program on Windows.
//
// Ctrl+C and Ctrl+Break only raise the stop flag: the program's loop ends its
// work itself. Closing the console window, logging off and shutting down raise
// it too, but Windows ends the process as soon as the handler returns: the
// handler then holds the event for a bounded time, in which the main loop sends
// its stop message, releases the port and exits with 130 (its exit ends the
// waiting handler with it). The bound stays below the five seconds Windows
// allows before it ends the process anyway.
#pragma once

#include <optional>

namespace platform {

struct ConsoleStop {
    int signal = 0;            // what stopSignal() reports from then on
    unsigned long holdMs = 0;  // how long the handler keeps the event
};

inline constexpr unsigned long kConsoleCloseHoldMs = 4500;

// Nothing for an event that is not a request to stop.
std::optional<ConsoleStop> consoleStopFor(unsigned long controlEvent);

}  // namespace platform
