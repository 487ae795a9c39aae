// The requests to stop a command-line program: Ctrl-C, a kill, a closed
// terminal. Once caught they only raise a flag, so that the program's loop
// can end its work cleanly (release a port, leave files whole).
#pragma once

namespace platform {

// Exit status after a stop by signal, as shells report an interrupted command
// (kelofw-cli and kelo-config-cli alike).
inline constexpr int kStoppedExitStatus = 130;

// From now on Ctrl-C (SIGINT), SIGTERM and SIGHUP only mark the request.
void catchStopSignals();

// The signal that asked to stop; 0 while none has.
int stopSignal();

// Whether standard error is a terminal that shows redrawn progress lines.
bool standardErrorIsTerminal();

}  // namespace platform
