#pragma once

// Runs the device simulator with the arguments after "kelo-sim"; returns the exit status.
int runDeviceSimulator(int argc, char** argv);
