// kelofw-cli as a user runs it: a separate process against the simulated board.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "BootSimulator.h"
#include "testing/TempConfigHome.h"
#include "testing/UploadTestSupport.h"

extern char** environ;

namespace kelofw {
namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class KelofwCli : public ::testing::Test {
protected:
    CliRun run(const std::vector<std::string>& args, const std::string& input = "") {
        const std::string in = home.root() + "/stdin", out = home.root() + "/stdout",
                          err = home.root() + "/stderr";
        testing::writeTextFile(in, input);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> argv{const_cast<char*>(KELOFW_CLI_PATH)};
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        CliRun result;
        if (posix_spawn(&pid, KELOFW_CLI_PATH, &files, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&files);
        result.out = readFile(out);
        result.err = readFile(err);
        return result;
    }

    void startBoard(bootsim::BootSimOptions options = {}) {
        options.com = 6;
        board = std::make_unique<bootsim::BootSimulator>(options);
        ASSERT_TRUE(board->start()) << board->error();
    }

    std::string firmwareFile() {
        const std::string path = home.root() + "/fw.hex";
        testing::writeHexFile(path, firmware, 14336, "\n");
        return path;
    }

    platform::testing::TempConfigHome home;  // the child finds COM6 through it too
    std::unique_ptr<bootsim::BootSimulator> board;
    const FlashImage firmware = testing::sampleFirmware();
};

TEST_F(KelofwCli, FlashesTheBoardWithYes) {
    startBoard();
    const CliRun result = run({firmwareFile(), "COM6", "--yes"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(result.out.find("Erasing")),
              "Erasing device...OK\nProgramming...OK\nVerifying...OK\nSetting lock bits...OK\n"
              "Firmware has been successfully uploaded\n"
              "Repower the board to run the new firmware\n");
    EXPECT_EQ(result.out.substr(0, 30), "Device: KELOINT\nSig: 06:94:1E\n");
    const auto flash = board->flash();
    EXPECT_TRUE(std::equal(firmware.begin(), firmware.begin() + 14336, flash.begin()));
    EXPECT_EQ(board->lockByte(), 0xCC);
}

TEST_F(KelofwCli, DeclinedOrFailedUploadExitsWithOne) {
    startBoard();
    const CliRun declined = run({firmwareFile(), "6"}, "n\n");
    EXPECT_EQ(declined.status, 1);
    EXPECT_NE(declined.out.find("OK to start? [Y/n] "), std::string::npos);
    EXPECT_EQ(board->commandLog(), "Ss");

    board.reset();
    bootsim::BootSimOptions options;
    options.faults.commands = {{bootsim::CommandFault::Kind::WrongByte, 'e', 1, '?'}};
    startBoard(options);
    const CliRun failed = run({firmwareFile(), "COM6"}, "\n");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "Cannot erase device\n");

    const CliRun missing = run({home.root() + "/none.hex", "COM6", "-y"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "The firmware file cannot be opened\n");
}

TEST_F(KelofwCli, FailureOnANumberWithoutADeviceSaysSo) {
    startBoard();  // on COM6, while the user names COM16
    const CliRun failed = run({firmwareFile(), "COM16", "-y"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.rfind("Incorrect response from board\n", 0), 0u) << failed.err;
    EXPECT_NE(failed.err.find("COM16 names no serial port present now"), std::string::npos);
    EXPECT_NE(failed.err.find("COM6"), std::string::npos);
    EXPECT_EQ(board->commandLog(), "");
}

TEST_F(KelofwCli, WrongArgumentsExitWithTwo) {
    const CliRun wrong = run({"fw.hex", "LPT1"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("not a port: LPT1"), std::string::npos);
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: kelofw-cli FILE COMn [--yes]", 0), 0u);
}

}  // namespace
}  // namespace kelofw
