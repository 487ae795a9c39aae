#pragma once

// Runs the boot simulator with the arguments after "kelo-sim"; returns the exit status.
int runBootloaderSimulator(int argc, char** argv);
