// Ctrl-C, SIGTERM and SIGHUP as a request to stop the upload cleanly: the
// exchange in progress finishes, nothing more is sent and the port is closed,
// instead of the process dying with the board half-programmed and the line
// still held.
#pragma once

namespace kelofw {

// Exit status after a stop by signal, as shells report an interrupted command.
inline constexpr int kStoppedExitStatus = 130;

// Catches the three signals from now on. A signal interrupts a blocking read
// of the terminal (the question), so that it is not waited out.
void catchStopSignals();

// The signal caught, 0 while none has come.
int stopSignal();

}  // namespace kelofw
