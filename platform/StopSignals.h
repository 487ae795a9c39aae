// The requests to stop a command-line program: Ctrl-C, a kill, a closed
// terminal. Once caught they only raise a flag, so that the program's loop
// can end its work cleanly (release a port, leave files whole) and then end
// as the request would have ended it.
#pragma once

namespace platform {

// From now on Ctrl-C (SIGINT), SIGTERM and SIGHUP only mark the request.
void catchStopSignals();

// The signal that asked to stop; 0 while none has.
int stopSignal();

// Ends the process as `signal` ends a program that does not catch it, so that
// a calling shell or script sees the interruption.
[[noreturn]] void endByStopSignal(int signal);

// Whether standard error is a terminal that shows redrawn progress lines.
bool standardErrorIsTerminal();

}  // namespace platform
