// kelo-sim: plays a Kelo board for the uploader or the configuration tool.
#include <cstdio>
#include <cstring>

#include "KeloVersion.h"
#include "bootsim/BootSimCli.h"
#include "devicesim/DeviceSimCli.h"

namespace {

void printUsage(std::FILE* out) {
    std::fputs(
        "usage: kelo-sim boot [options]    play a board's bootloader (for kelofw)\n"
        "       kelo-sim device [options]  play a running device (for Kelo Configuration)\n"
        "       kelo-sim --version\n"
        "Run 'kelo-sim boot --help' or 'kelo-sim device --help' for the options.\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    // Each subcommand gets argv shifted by one, so it sees its own name as argv[0].
    if (argc >= 2 && std::strcmp(argv[1], "boot") == 0) {
        return runBootloaderSimulator(argc - 1, argv + 1);
    }
    if (argc >= 2 && std::strcmp(argv[1], "device") == 0) {
        return runDeviceSimulator(argc - 1, argv + 1);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kelo-sim %s\n", kKeloSuiteVersion);
        return 0;
    }
    // Asked-for help goes to stdout with status 0.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout);
        return 0;
    }
    // No argument or an unknown one: usage goes to stderr and the exit status is 2.
    printUsage(stderr);
    return 2;
}
