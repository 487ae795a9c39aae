// kelofw-cli as a user runs it: a separate process against the simulated board.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BootSimulator.h"
#include "PortRegistry.h"
#include "SerialPort.h"
#include "testing/OtherProgram.h"
#include "testing/PtyPair.h"
#include "testing/TempConfigHome.h"
#include "testing/UploadTestSupport.h"

// posix_spawn is handed this process's environment, so the child sees the same settings; the
// comment on `home` says the child finds COM6 through it.
extern char** environ;

namespace kelofw {
namespace {

// status stays -1 when the process could not start or did not exit on its own, such as when a
// signal killed it.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A missing file gives an empty string, because the stream fails and nothing is copied.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class KelofwCli : public ::testing::Test {
protected:
    CliRun run(const std::vector<std::string>& args, const std::string& input = "",
               const char* program = KELOFW_CLI_PATH) {
        return finish(start(args, input, program));
    }

    // Starts kelofw-cli and returns its process id (-1 when it could not start).
    pid_t start(const std::vector<std::string>& args, const std::string& input = "",
                const char* program = KELOFW_CLI_PATH) {
        // Each start rewrites the stdin file, so the input answers the "OK to start?" question;
        // empty input leaves the child's stdin at end of file.
        testing::writeTextFile(inPath(), input);
        const std::string in = inPath(), out = outPath(), err = errPath();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The child's descriptors 0, 1 and 2 go to files under the temporary home. O_TRUNC empties
        // the output files on each start, so runs must follow one another and be read between.
        posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // posix_spawn takes char*; the strings stay alive because `args` outlives the call.
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn returns an error number instead of setting errno; -1 tells finish not to
        // wait.
        if (posix_spawn(&pid, program, &files, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }

    CliRun finish(pid_t pid) {
        CliRun result;
        if (pid > 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A death by signal gives -1. The Ctrl-C tests expect 130, so the program has to catch
            // SIGINT and exit with that status itself.
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        result.out = readFile(outPath());
        result.err = readFile(errPath());
        return result;
    }

    std::string inPath() const { return home.root() + "/stdin"; }
    std::string outPath() const { return home.root() + "/stdout"; }
    std::string errPath() const { return home.root() + "/stderr"; }

    // The simulator is placed on COM6 whatever the options say. A failed ASSERT in this void
    // helper ends only the helper, not the calling test.
    void startBoard(bootsim::BootSimOptions options = {}) {
        options.com = 6;
        board = std::make_unique<bootsim::BootSimulator>(options);
        ASSERT_TRUE(board->start()) << board->error();
    }

    std::string firmwareFile() {
        const std::string path = home.root() + "/fw.hex";
        // 14336 bytes is 0x3800, the application area 0000 to 37FF named in the usage text, which
        // is 112 pages of 128 bytes; lines end in "\n" here.
        testing::writeHexFile(path, firmware, 14336, "\n");
        return path;
    }

    // Declared before board, so the board is destroyed first and the home directory last.
    platform::testing::TempConfigHome home;  // the child finds COM6 through it too
    std::unique_ptr<bootsim::BootSimulator> board;
    const FlashImage firmware = testing::sampleFirmware();
};

TEST_F(KelofwCli, FlashesTheBoardWithYes) {
    startBoard();
    const CliRun result = run({firmwareFile(), "COM6", "--yes"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The text before "Erasing" is not fixed here. The first 30 characters are checked below:
    // "Device: KELOINT\n" is 16 and "Sig: 06:94:1E\n" is 14.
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
    // "n" declines the question. A log of "Ss", which is identification only, shows that nothing
    // else reached the board before the question.
    const CliRun declined = run({firmwareFile(), "6"}, "n\n");
    EXPECT_EQ(declined.status, 1);
    EXPECT_NE(declined.out.find("OK to start? [Y/n] "), std::string::npos);
    EXPECT_EQ(declined.err, "Upload cancelled: nothing was written to the board.\n");
    EXPECT_EQ(board->commandLog(), "Ss");

    board.reset();
    bootsim::BootSimOptions options;
    // Per the comment on the Ctrl-C test, the third field is the occurrence: the first erase
    // command is answered with '?'. The "\n" input below takes the default Yes.
    options.faults.commands = {{bootsim::CommandFault::Kind::WrongByte, 'e', 1, '?'}};
    startBoard(options);
    const CliRun failed = run({firmwareFile(), "COM6"}, "\n");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "Cannot erase device\n");

    const CliRun missing = run({home.root() + "/none.hex", "COM6", "-y"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "The firmware file cannot be opened\n");
}

TEST_F(KelofwCli, TheFileNameInTheQuestionReachesTheTerminalAsText) {
    startBoard();
    // The name holds ESC, BEL and a 0xFF byte. Stdout must show them as \x escapes, with no raw
    // ESC reaching the terminal.
    const std::string path = home.root() + "/fw\x1b]0;title\x07\x1b[2J\xff.hex";
    testing::writeHexFile(path, firmware, 14336, "\n");
    const CliRun declined = run({path, "COM6"}, "n\n");
    EXPECT_EQ(declined.status, 1);
    EXPECT_NE(declined.out.find("/fw\\x1B]0;title\\x07\\x1B[2J\\xFF.hex\nOK to start? [Y/n] "),
              std::string::npos)
        << declined.out;
    EXPECT_EQ(declined.out.find('\x1b'), std::string::npos);
}

// Every failure in the next test starts with these two lines; only the cause line after them
// differs.
const std::string kNoBoard =
    "Incorrect response from board\nEnsure you have selected the right COM port and that board "
    "is in bootloader mode\n";

// Each reason a port cannot be opened gets its own line after the usual message.
// Permissions and exclusive mode bind ordinary users only: scripts/test.sh runs
// these tests once more as one.
TEST_F(KelofwCli, APortThatCannotBeOpenedIsExplainedAfterTheMessage) {
    // COM7, COM8 and COM9 are pseudo-terminals assigned in the registry. Each is made unusable in
    // its own way, while the real board stays on COM6.
    startBoard();  // COM6, the one port that works
    platform::testing::PtyPair locked, exclusive, forbidden;
    platform::PortRegistry registry;
    registry.assign(7, locked.slavePath());
    registry.assign(8, exclusive.slavePath());
    registry.assign(9, forbidden.slavePath());
    platform::testing::OtherProgram lockHolder(locked.slavePath(), true, false);
    platform::testing::OtherProgram exclusiveHolder(exclusive.slavePath(), false, true);
    ASSERT_TRUE(lockHolder.holding() && exclusiveHolder.holding());
    // Root is not bound by permissions or exclusive mode. For root, COM8 and COM9 open and only
    // the silent-board message appears.
    const bool ordinaryUser = ::geteuid() != 0;
    if (ordinaryUser) {
        // Mode 0060 gives the owner nothing and only the group read and write, so this user cannot
        // open the slave.
        ASSERT_EQ(::chmod(forbidden.slavePath().c_str(), 0060), 0);
    }
    const std::string program = platform::testing::ownCommandName();
    const auto holderText = [&program](const platform::testing::OtherProgram& holder) {
        return "(" + program + ", process " + std::to_string(holder.pid()) + ")";
    };

    // The machine's own serial ports count as present too, where this user may open them.
    std::string present;
    // The expected "present" list is built from the registry, keeping the ports that probe says
    // this user can open.
    registry.refresh();
    for (const platform::PortInfo& info : registry.presentPorts()) {
        if (platform::SerialPort::probe(info.path)) {
            present += (present.empty() ? "" : ", ") + platform::comName(info.number);
        }
    }
    EXPECT_NE(present.find("COM6, COM7, COM8"), std::string::npos) << present;
    // COM9 is missing from the list exactly when the chmod above ran.
    EXPECT_EQ(present.find("COM9") == std::string::npos, ordinaryUser) << present;

    const struct {
        const char* port;
        std::string cause;  // empty: the port opens, only the board is silent
    } cases[] = {
        {"COM16", "COM16 names no serial port present now (present: " + present + ")"},
        {"COM7", "COM7 (" + locked.slavePath() + ") is in use by another program " +
                     holderText(lockHolder)},
        // Without a lock, every program that has the line open is named, as
        // fuser would: here this test (the line's other end) and the holder.
        {"COM8", ordinaryUser
                     ? "COM8 (" + exclusive.slavePath() + ") is in use by another program (" +
                           program + ", process " + std::to_string(::getpid()) + "; " + program +
                           ", process " + std::to_string(exclusiveHolder.pid()) + ")"
                     : ""},
        {"COM9", ordinaryUser ? "COM9 (" + forbidden.slavePath() +
                                    "): permission denied. Ask the administrator for access to " +
                                    forbidden.slavePath() + "."
                              : ""},
    };
    for (const auto& c : cases) {
        const CliRun failed = run({firmwareFile(), c.port, "-y"});
        EXPECT_EQ(failed.status, 1) << c.port;
        EXPECT_EQ(failed.err, kNoBoard + (c.cause.empty() ? "" : c.cause + "\n")) << c.port;
    }
    // No run here used COM6, so the real board took no command.
    EXPECT_EQ(board->commandLog(), "");
}

// Ctrl-C in the middle of programming: the page's exchange ends, nothing more
// goes out, the port is let go and the user learns what state the board is in.
TEST_F(KelofwCli, InterruptStopsCleanlyAndTheNextUploadWorksAtOnce) {
    bootsim::BootSimOptions options;
    // The 23rd page write gets no answer, which holds the child in the middle of programming until
    // the signal.
    options.faults.commands = {{bootsim::CommandFault::Kind::NoReply, 'm', 23, 0}};
    startBoard(options);
    const std::string file = firmwareFile();
    const pid_t cli = start({file, "COM6", "--yes"});
    ASSERT_GT(cli, 0);
    // The board withholds its answer to the 23rd page write: the upload is there now.
    ASSERT_TRUE(board->waitUntilSilenced(60000));
    ::kill(cli, SIGINT);
    const CliRun stopped = finish(cli);

    // 130 is the shell's 128 plus SIGINT's number 2, the status the usage text gives for Ctrl-C.
    EXPECT_EQ(stopped.status, 130);
    // The total in the message counts only pages that are not all 0xFF, so it comes out below 112
    // when some pages are blank.
    int pages = 0;
    for (int a = 0; a < 14336; a += 128) {
        pages += std::all_of(firmware.begin() + a, firmware.begin() + a + 128,
                             [](std::uint8_t b) { return b == 0xFF; })
                     ? 0
                     : 1;
    }
    EXPECT_EQ(stopped.err, "Upload stopped while programming, at page 23 of " +
                               std::to_string(pages) +
                               ": the board holds no complete firmware. Run the upload again.\n");
    const std::string log = board->commandLog();
    EXPECT_EQ(log.back(), 'm');  // nothing was sent after the exchange in progress
    // Exactly 23 page writes went out; the 23rd is the one left unanswered.
    EXPECT_EQ(board->count('m'), 23);

    // This run must succeed at once, which needs the stopped process to have released the port.
    const CliRun again = run({file, "COM6", "--yes"});
    EXPECT_EQ(again.status, 0) << again.err;
    const auto flash = board->flash();
    EXPECT_TRUE(std::equal(firmware.begin(), firmware.begin() + 14336, flash.begin()));
}

// The board's hardware: three-byte receiver, busy page writes and erase, bytes
// at their line time. Only the first page holds data, so that the read-back of
// every page, where the board falls behind, comes soon.
class KelofwCliOnBoardHardware : public KelofwCli {
protected:
    // Only the first 128 bytes come from the firmware; the rest of the image keeps what resetImage
    // gives it.
    std::string onePageFile() {
        FlashImage onePage{};
        resetImage(onePage);
        std::copy_n(firmware.begin(), 128, onePage.begin());
        const std::string path = home.root() + "/one-page.hex";
        testing::writeHexFile(path, onePage);
        return path;
    }
    bootsim::BootSimOptions hardware(unsigned baud) {
        bootsim::BootSimOptions options;
        options.hardware = true;
        options.baud = baud;
        return options;
    }
};

// Any --window is cut down to what the board takes: no overrun, whatever N.
TEST_F(KelofwCliOnBoardHardware, AnyWindowNeverOverrunsTheBoard) {
    // A faster line shortens the run; the receiver's bound is in bytes, not time.
    startBoard(hardware(115200));
    const CliRun result = run({onePageFile(), "COM6", "--yes", "--window", "500"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(board->overruns(), 0u);
    // 112 pages times 64 reads gives 7168. The whole area is read back even though only one page
    // holds data.
    EXPECT_EQ(board->count('R'), 112 * 64);
    EXPECT_EQ(result.out.find("again"), std::string::npos) << result.out;
}

// The board as an upload left it: read back, compared, identified. Nothing of
// this sends a command that changes the board.
class KelofwCliAfterUpload : public KelofwCli {
protected:
    // Each test here starts with the board already uploaded and locked. uploadLog fixes where
    // since() begins, and the simulator also writes each command with its bytes to commandLogFile.
    void SetUp() override {
        bootsim::BootSimOptions options;
        options.commandLogFile = commandLogFile();
        startBoard(options);
        const CliRun uploaded = run({firmwareFile(), "COM6", "--yes"});
        ASSERT_EQ(uploaded.status, 0) << uploaded.err;
        uploadLog = board->commandLog();
    }
    // The commands taken since the upload.
    std::string since() const { return board->commandLog().substr(uploadLog.size()); }
    static void expectNothingChanging(const std::string& log) {
        // Any of these command letters after the upload counts as a change to the board and fails
        // the test.
        EXPECT_EQ(log.find_first_of("PecCmLl"), std::string::npos) << log;
    }
    std::string commandLogFile() const { return home.root() + "/commands.log"; }
    std::string uploadLog;
};

TEST_F(KelofwCliAfterUpload, ReadGivesAHexFileOfTheUploadedImage) {
    const std::string path = home.root() + "/read.hex";
    // The file already exists with other content, so the read must replace it.
    testing::writeTextFile(path, "an older file");
    const CliRun read = run({"COM6", "--read", path, "--window", "32"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out,
              "Device: KELOINT\nSig: 06:94:1E\nReading...OK\n"
              "The application area of the Interface board was written to " +
                  path + "\n");
    FlashImage image{};
    resetImage(image);
    ASSERT_TRUE(loadIntelHex(path, image).complete);
    EXPECT_TRUE(std::equal(firmware.begin(), firmware.begin() + 14336, image.begin()));
    // Blank pages are left out: the page at 0x0080 is one, and so is the last.
    const std::string text = readFile(path);
    // ":10008000" would start a 16-byte data record at address 0x0080. ":10378000" would start one
    // at 0x3780, which is 14336 minus 128, the last page.
    EXPECT_EQ(text.find(":10008000"), std::string::npos);
    EXPECT_EQ(text.find(":10378000"), std::string::npos);
    EXPECT_NE(text.find(":10040000"), std::string::npos);  // a page with a single byte set
    // The end-of-file record is 11 characters plus "\r\n", which makes 13. The written file uses
    // CRLF even though the firmware file used "\n".
    EXPECT_EQ(text.substr(text.size() - 13), ":00000001FF\r\n");
    // Blank pages are still read, one 'A' and 64 'R' per page; they are left out only when the
    // file is written.
    EXPECT_EQ(
        since(), "Ss" + [] {
            std::string pages;
            for (int page = 0; page < 112; ++page) {
                pages += "A" + std::string(64, 'R');
            }
            return pages;
        }());
}

TEST_F(KelofwCliAfterUpload, VerifyOnlyPassesOnTheBoardAndFailsOnOneChangedByte) {
    const CliRun same = run({firmwareFile(), "COM6", "--verify-only"});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out,
              "Device: KELOINT\nSig: 06:94:1E\nVerifying...OK\n"
              "The board holds the firmware of this file\n");

    FlashImage changed = firmware;
    // Flipping bit 0x40 of byte 301 must be reported at 300, the even address of the pair that
    // holds it, whether the window is 1 or 32.
    changed[301] ^= 0x40;
    const std::string path = home.root() + "/changed.hex";
    testing::writeHexFile(path, changed);
    for (const char* window : {"1", "32"}) {
        const CliRun differs = run({path, "COM6", "--verify-only", "--window", window});
        EXPECT_EQ(differs.status, 1) << window;
        EXPECT_EQ(differs.err, "Verify fail at 300\nFound " + hexByte(firmware[301]) +
                                   hexByte(firmware[300]) + " expect " + hexByte(changed[300]) +
                                   hexByte(changed[301]) + "\n")
            << window;
    }
    expectNothingChanging(since());
    const auto flash = board->flash();
    EXPECT_TRUE(std::equal(firmware.begin(), firmware.begin() + 14336, flash.begin()));

    // The simulator's own log, one command a line with its argument bytes: after
    // the upload's lock, only identification, addresses and reads.
    std::istringstream log(readFile(commandLogFile()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        lines.push_back(line);
    }
    // The file holds one line per command, so its line count equals the number of letters in the
    // in-memory log.
    ASSERT_EQ(lines.size(), board->commandLog().size());
    // "l CC" is the lock command carrying 0xCC, the lock byte that FlashesTheBoardWithYes checks.
    const auto lock = std::find(lines.begin(), lines.end(), "l CC");
    ASSERT_NE(lock, lines.end());
    EXPECT_EQ(*std::next(lock), "S");
    // Two commands after the lock, the verify run addresses page 0.
    EXPECT_EQ(*std::next(lock, 3), "A 00 00");
    for (auto line = std::next(lock); line != lines.end(); ++line) {
        EXPECT_NE(std::string("SsAR").find(line->front()), std::string::npos) << *line;
    }
}

TEST_F(KelofwCliAfterUpload, IfDifferentSkipsTheSameFirmwareAndUploadsAChangedOne) {
    const CliRun same = run({firmwareFile(), "COM6", "--if-different", "--window", "32"});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out,
              "Device: KELOINT\nSig: 06:94:1E\nComparing the board with the "
              "file...the same\nThe board already holds this firmware: nothing was "
              "written\n");
    expectNothingChanging(since());

    FlashImage changed = firmware;
    changed[5000] ^= 0x01;
    const std::string path = home.root() + "/changed.hex";
    testing::writeHexFile(path, changed);
    const CliRun differs = run({path, "COM6", "--if-different", "--yes"});
    EXPECT_EQ(differs.status, 0) << differs.err;
    EXPECT_NE(differs.out.find("Comparing the board with the file...different from offset 5000\n"
                               "Kelo Interface Bootloader found"),
              std::string::npos)
        << differs.out;
    EXPECT_NE(differs.out.find("Firmware has been successfully uploaded"), std::string::npos);
    // One erase came from the SetUp upload and one from this changed file; the same-firmware run
    // erased nothing.
    EXPECT_EQ(board->count('e'), 2);
    const auto flash = board->flash();
    EXPECT_TRUE(std::equal(changed.begin(), changed.begin() + 14336, flash.begin()));
}

TEST_F(KelofwCli, InfoNamesEachBoard) {
    for (const char* identifier : {"KELOINT", "KELOPWR"}) {
        bootsim::BootSimOptions options;
        options.board = identifier;
        board.reset();
        startBoard(options);
        const CliRun info = run({"COM6", "--info"});
        EXPECT_EQ(info.status, 0) << info.err;
        const std::string name =
            std::string(identifier) == "KELOINT" ? "Interface board" : "Power board";
        EXPECT_EQ(info.out, "Device: " + std::string(identifier) + "\nSig: 06:94:1E\n" + name +
                                " (" + identifier + "), signature 06:94:1E\n");
        // --info sends only the two identification commands.
        EXPECT_EQ(board->commandLog(), "Ss");
    }
    bootsim::BootSimOptions wrong;
    // Only the third signature byte differs from 06:94:1E, and that alone makes the run fail.
    wrong.faults.signature = {0x06, 0x94, 0x0B};
    board.reset();
    startBoard(wrong);
    const CliRun info = run({"COM6", "--info"});
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.err, "Incorrect device signature\n");
}

// A read that fails or is stopped leaves the file as it was, and nothing beside it.
TEST_F(KelofwCli, AReadThatDoesNotEndWritesNoFile) {
    // The file sits in its own directory, so any file left beside it can be counted at the end.
    const std::string path = home.root() + "/out/read.hex";
    ASSERT_EQ(::mkdir((home.root() + "/out").c_str(), 0700), 0);
    testing::writeTextFile(path, "an older file");

    bootsim::BootSimOptions options;
    options.faults.commands = {{bootsim::CommandFault::Kind::Stall, 'R', 200, 0}};
    startBoard(options);
    const CliRun failed = run({"COM6", "--read", path});
    EXPECT_EQ(failed.status, 1);
    // If each read covers two bytes from address 0, the 200th read starts at (200 - 1) times 2,
    // which is 398.
    EXPECT_EQ(failed.err, "Error reading memory at 398\n");

    board.reset();
    options.faults.commands = {{bootsim::CommandFault::Kind::NoReply, 'R', 200, 0}};
    startBoard(options);
    const pid_t cli = start({"COM6", "--read", path});
    ASSERT_GT(cli, 0);
    ASSERT_TRUE(board->waitUntilSilenced(60000));
    ::kill(cli, SIGINT);
    const CliRun stopped = finish(cli);

    EXPECT_EQ(stopped.status, 130);
    // With 64 reads per page, read 200 falls in reads 193 to 256, the 4th page.
    EXPECT_EQ(stopped.err,
              "Reading stopped while reading the board, at page 4 of 112: nothing "
              "was written to the board. " +
                  path + " was not written.\n");

    EXPECT_EQ(readFile(path), "an older file");
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.root() + "/out")) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    // Only the old file remains in the directory, so no partly written or temporary file was left
    // behind.
    EXPECT_EQ(files, 1u);
}

TEST_F(KelofwCli, WrongArgumentsExitWithTwo) {
    // Wrong arguments exit with 2, not the 1 used for a failed run.
    const CliRun wrong = run({"fw.hex", "LPT1"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("not a port: LPT1"), std::string::npos);
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: kelofw-cli FILE COMn [--yes] [--window N]", 0), 0u);
    for (const char* option : {"--verify-only", "--if-different", "--info", "--read FILE"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const CliRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("kelofw-cli 1.", 0), 0u) << version.out;
}

}  // namespace
}  // namespace kelofw
