#include "UploadSequence.h"

#include <gtest/gtest.h>

#include <memory>

#include "BootSimulator.h"
#include "testing/TempConfigHome.h"
#include "testing/UploadTestSupport.h"

namespace kelofw {
namespace {

using bootsim::BootSimOptions;
using bootsim::CommandFault;
using testing::QuietLineTicks;
using testing::RecordingView;

constexpr int kBoardCom = 4;
const std::string kNoBoard =
    "Incorrect response from board\r\n"
    "Ensure you have selected the right COM port and that board is in "
    "bootloader mode";
const std::string kSuccess =
    "Firmware has been successfully uploaded\r\nRepower the board to run the new firmware";

class Upload : public ::testing::Test {
protected:
    void startBoard(BootSimOptions options = {}) {
        options.com = kBoardCom;
        board = std::make_unique<bootsim::BootSimulator>(options);
        ASSERT_TRUE(board->start()) << board->error();
    }

    std::string firmwareFile(const FlashImage& firmware, const std::string& name = "fw.hex") {
        const std::string path = home.root() + "/" + name;
        testing::writeHexFile(path, firmware);
        return path;
    }

    UploadOutcome upload(const std::string& path, std::optional<int> com = kBoardCom) {
        return sequence.run(path, com);
    }

    // The board's log from its first command to its last.
    std::string commands() const { return board ? board->commandLog() : std::string(); }

    platform::testing::TempConfigHome home;
    std::unique_ptr<bootsim::BootSimulator> board;
    platform::PortRegistry registry;
    UploaderPort port{registry};
    QuietLineTicks ticks{[this] { return !board || board->silenced() || board->hungUp(); }};
    ReplyWait wait{port, ticks};
    FlashImage image{};
    RecordingView view;
    UploadSequence sequence{image, port, wait, view};
    const FlashImage firmware = testing::sampleFirmware();
};

std::vector<int> pagesWithData(const FlashImage& firmware) {
    std::vector<int> pages;
    for (int a = 0; a < kApplicationSize; a += kPageSize) {
        if (std::any_of(firmware.begin() + a, firmware.begin() + a + kPageSize,
                        [](std::uint8_t b) { return b != 0xFF; })) {
            pages.push_back(a);
        }
    }
    return pages;
}

TEST_F(Upload, FullUploadLeavesTheImageInFlashAndLocksIt) {
    startBoard();
    const std::string path = firmwareFile(firmware);
    ASSERT_EQ(upload(path), UploadOutcome::Uploaded) << ::testing::PrintToString(view.messages);

    const auto flash = board->flash();
    EXPECT_TRUE(std::equal(firmware.begin(), firmware.begin() + kApplicationSize, flash.begin()));
    EXPECT_EQ(board->programmedPages(), pagesWithData(firmware));
    EXPECT_EQ(board->programmedPages().size(), 109u);  // three blank pages skipped
    // Every programmed page is sent whole, even the one with a single byte set.
    std::string expectedLog = "SsPe";
    for (std::size_t page = 0; page < pagesWithData(firmware).size(); ++page) {
        expectedLog += "A";
        for (int k = 0; k < kPageSize; k += 2) {
            expectedLog += "cC";
        }
        expectedLog += "Am";
    }
    expectedLog += "L";
    for (int page = 0; page < kApplicationSize / kPageSize; ++page) {
        expectedLog += "A" + std::string(kPageSize / 2, 'R');
    }
    expectedLog += "l";
    EXPECT_EQ(commands(), expectedLog);
    EXPECT_EQ(board->lockByte(), 0xCC);
    EXPECT_EQ(board->count('R'), 112 * 64);

    EXPECT_EQ(view.response,
              "Erasing device...OK\r\nProgramming...OK\r\nVerifying...OK\r\n"
              "Setting lock bits...OK\r\n");
    EXPECT_EQ(view.messages, std::vector<std::string>{kSuccess});
    const std::vector<std::string> expectedStart = {
        "clear",
        "busy",
        "replace:Device: KELOINT",
        "append:\r\nSig: 06:94:1E",
        "question:Kelo Interface Bootloader found\r\n"
        "Ready to replace the firmware in the Kelo Interface board\r\n"
        "with this data:" +
            path + "\r\nOK to start?",
        "replace:Erasing device...",
    };
    ASSERT_GE(view.events.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(view.events.begin(), view.events.begin() + 6),
              expectedStart);
    // The port is closed before the success box.
    EXPECT_EQ(view.events[view.events.size() - 2], "idle");
    EXPECT_FALSE(port.isOpen());

    // Progress once per page in each pass, 50 % after the page at 7168, never 100 %.
    ASSERT_EQ(view.progress.size(), 224u);
    EXPECT_EQ(view.progress[56], 50.0);
    EXPECT_EQ(view.progress[111], 14208.0 / 14336 * 100);
    EXPECT_EQ(*std::max_element(view.progress.begin(), view.progress.end()), 14208.0 / 14336 * 100);
}

TEST_F(Upload, WindowedUploadSendsTheSameCommandsAndShowsTheSame) {
    startBoard();
    const std::string path = firmwareFile(firmware);
    ASSERT_EQ(upload(path), UploadOutcome::Uploaded);
    const std::string oneAtATime = commands();
    const RecordingView shown = view;

    board.reset();
    startBoard();
    view = RecordingView{};
    sequence.setCommandWindow(kLoadWindow);
    ASSERT_EQ(upload(path), UploadOutcome::Uploaded) << ::testing::PrintToString(view.messages);
    EXPECT_EQ(commands(), oneAtATime);
    EXPECT_EQ(view.events, shown.events);
    EXPECT_EQ(view.progress, shown.progress);
    const auto flash = board->flash();
    EXPECT_TRUE(std::equal(firmware.begin(), firmware.begin() + kApplicationSize, flash.begin()));
}

// A read-back that misses an answer with reads in flight cannot tell a lost
// command from a lost answer byte: the page is read again, one command at a
// time, before it is judged, and the response says so.
TEST_F(Upload, MissedAnswerInAWindowedReadBackIsReadAgainOneAtATime) {
    BootSimOptions options;
    options.faults.commands = {{CommandFault::Kind::NoReply, 'R', 70, 0}};  // page 2, word 6
    startBoard(options);
    sequence.setCommandWindow(kLoadWindow);
    ASSERT_EQ(upload(firmwareFile(firmware)), UploadOutcome::Uploaded)
        << ::testing::PrintToString(view.messages);
    EXPECT_EQ(view.response,
              "Erasing device...OK\r\nProgramming...OK\r\nVerifying...\r\n"
              "Reading page at 0x0080 again, one command at a time\r\nOK\r\n"
              "Setting lock bits...OK\r\n");
    // Page 2 twice: 64 reads in flight, then "A" and 64 reads again.
    EXPECT_EQ(board->count('R'), 113 * 64);
    const std::string log = commands();
    const std::string page = "A" + std::string(64, 'R');
    EXPECT_NE(log.find("L" + page + page + page + page + "A"), std::string::npos);
}

// The board's receiver and transmitter at 19200 baud, the first page only
// holding data. Five reads in flight, topped up one per answer, overrun it: a
// read is lost, and its page is read again (here the upload stops there). The
// windows derived from the board never overrun it.
TEST_F(Upload, OldWindowOfFiveOverrunsTheBoardAndTheDerivedWindowsDoNot) {
    FlashImage onePage{};
    resetImage(onePage);
    std::copy_n(firmware.begin(), kPageSize, onePage.begin());
    const std::string path = firmwareFile(onePage, "one-page.hex");
    BootSimOptions options;
    options.hardware = true;

    startBoard(options);
    sequence.setCommandWindows({5, 5});
    // Every page would cost the wait for its missing answer: one is enough.
    wait.setStopRequest([this] { return view.response.find(" again, ") != std::string::npos; });
    EXPECT_EQ(upload(path), UploadOutcome::Interrupted);
    EXPECT_GT(board->overruns(), 0u);
    EXPECT_EQ(sequence.position().stage, UploadStage::Verifying);
    EXPECT_NE(view.response.find("Verifying...\r\nReading page at 0x"), std::string::npos);
    wait.setStopRequest({});

    board.reset();
    startBoard(options);
    view = RecordingView{};
    sequence.setCommandWindow(kLoadWindow);
    EXPECT_EQ(upload(path), UploadOutcome::Uploaded) << ::testing::PrintToString(view.messages);
    EXPECT_EQ(board->overruns(), 0u);
    EXPECT_EQ(view.response.find("again"), std::string::npos);
    EXPECT_EQ(board->count('R'), 112 * 64);
}

TEST_F(Upload, PowerBoardAskedAndDeclined) {
    BootSimOptions options;
    options.board = "KELOPWR";
    startBoard(options);
    view.answerYes = false;
    const std::string path = firmwareFile(firmware);
    EXPECT_EQ(upload(path), UploadOutcome::Declined);
    EXPECT_EQ(view.events.back(), "idle");
    EXPECT_EQ(view.events[view.events.size() - 2],
              "question:Kelo Power Bootloader found\r\n"
              "Ready to replace the firmware in the Kelo Power board\r\n"
              "with this data:" +
                  path + "\r\nOK to start?");
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.response, "Device: KELOPWR\r\nSig: 06:94:1E");
    EXPECT_EQ(commands(), "Ss");
    EXPECT_FALSE(port.isOpen());
}

TEST_F(Upload, BlankImageProgramsNothingButStillVerifiesAndLocks) {
    startBoard();
    FlashImage blank{};
    resetImage(blank);
    blank[14336] = 0x12;  // beyond the application area: ignored by both passes
    const std::string path = home.root() + "/blank.hex";
    testing::writeHexFile(path, blank, kImageSlots - 1);
    ASSERT_EQ(upload(path), UploadOutcome::Uploaded);
    const std::string log = commands();
    EXPECT_EQ(log.substr(0, 5), "SsPeL");
    EXPECT_EQ(log.find_first_of("cCm"), std::string::npos);
    EXPECT_EQ(board->count('A'), 112);
    EXPECT_EQ(log.back(), 'l');
}

TEST_F(Upload, OddRepliesThatStillPass) {
    // A fourth signature byte and a third read-back byte are ignored.
    BootSimOptions options;
    options.faults.commands = {{CommandFault::Kind::StrayByte, 's', 1, 0x0D},
                               {CommandFault::Kind::StrayByte, 'R', 1, 0x0D}};
    startBoard(options);
    ASSERT_EQ(upload(firmwareFile(firmware)), UploadOutcome::Uploaded);
    EXPECT_EQ(view.events[3], "append:\r\nSig: 06:94:1E");
}

TEST_F(Upload, StrayByteAmidAWindowFailsTheUpload) {
    // One command at a time, a byte after a reply lands in the same read and is
    // judged with it. With later replies in flight it cannot be told from the
    // next reply: the replies after it shift, and the upload must fail, never
    // pass, whether after a load or after a read-back.
    for (const char command : {'c', 'R'}) {
        SCOPED_TRACE(command);
        BootSimOptions options;
        options.faults.commands = {{CommandFault::Kind::StrayByte, command, 3, 0x0D}};
        board.reset();
        startBoard(options);
        view = RecordingView{};
        sequence.setCommandWindow(kLoadWindow);
        EXPECT_EQ(upload(firmwareFile(firmware)), UploadOutcome::Failed);
        EXPECT_EQ(view.messages.size(), 1u);
    }
}

struct FailureCase {
    const char* name;
    std::function<void(BootSimOptions&, const FlashImage&)> fault;
    std::function<std::string(const FlashImage&)> message;
    const char* lastCommand;  // nothing is sent after it
    int ticksWaited = 0;      // a withheld reply is waited for this many ticks
    // The board skips one reply yet answers the commands after it, or the line
    // dies with answers still on it. With several commands in flight that
    // cannot be told, from the replies alone, from a missing earlier or last
    // reply: such a board is caught, but not at this offset.
    bool oneAtATimeOnly = false;
};

void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

CommandFault on(CommandFault::Kind kind, char command, int occurrence, std::uint8_t byte = '?') {
    return {kind, command, occurrence, byte};
}

std::function<void(BootSimOptions&, const FlashImage&)> commandFault(CommandFault fault) {
    return [fault](BootSimOptions& options, const FlashImage&) {
        options.faults.commands.push_back(fault);
    };
}

std::function<std::string(const FlashImage&)> text(std::string message) {
    return [message](const FlashImage&) { return message; };
}

using K = CommandFault::Kind;

const FailureCase kFailures[] = {
    {"IdentifierMissing", commandFault(on(K::NoReply, 'S', 1)), text(kNoBoard), "S", 20},
    {"IdentifierWrong", commandFault(on(K::WrongByte, 'S', 1)), text(kNoBoard), "S"},
    {"IdentifierWithStrayByte", commandFault(on(K::StrayByte, 'S', 1, 0x0D)), text(kNoBoard), "S"},
    {"SignatureMissing", commandFault(on(K::NoReply, 's', 1)),
     text("Incorrect response to device signature request"), "s", 20},
    {"SignatureWrong",
     [](BootSimOptions& o, const FlashImage&) {
         o.faults.signature = {0x06, 0x94, 0x0B};
     },
     text("Incorrect device signature"), "s"},
    {"ProgrammingModeRefused", commandFault(on(K::WrongByte, 'P', 1)),
     text("Cannot start programming mode"), "P"},
    {"ProgrammingModeDoubleAck", commandFault(on(K::StrayByte, 'P', 1, 0x0D)),
     text("Cannot start programming mode"), "P"},
    {"EraseUnanswered", commandFault(on(K::NoReply, 'e', 1)), text("Cannot erase device"), "e",
     100},
    {"FirstAddressRefused", commandFault(on(K::WrongByte, 'A', 1)),
     text("Error setting address at 0"), "A"},
    {"SecondAddressUnanswered", commandFault(on(K::NoReply, 'A', 4)),
     text("Error setting address at 256"), "A", 20},
    {"LowByteRefused", commandFault(on(K::WrongByte, 'c', 3)),
     text("Error programming low data byte at 4"), "c"},
    {"HighByteUnanswered", commandFault(on(K::NoReply, 'C', 66)),
     text("Error programming high data byte at 259"), "C", 20, true},
    {"HighByteBoardStalls", commandFault(on(K::Stall, 'C', 66)),
     text("Error programming high data byte at 259"), "C", 20},
    {"PageWriteRefused", commandFault(on(K::WrongByte, 'm', 2)), text("Error writing page at 256"),
     "m"},
    {"LeaveProgrammingUnanswered", commandFault(on(K::NoReply, 'L', 1)),
     text("Cannot end programming mode"), "L", 20},
    {"CompareAddressRefused",
     [](BootSimOptions& o, const FlashImage& fw) {
         const int programmingAddresses = 2 * static_cast<int>(pagesWithData(fw).size());
         o.faults.commands.push_back(on(K::WrongByte, 'A', programmingAddresses + 3));
     },
     text("Error setting address at 256"), "A"},
    {"ReadBackShort", commandFault(on(K::NoReply, 'R', 70)), text("Error reading memory at 138"),
     "R", 20, true},
    {"ReadBackBoardStalls", commandFault(on(K::Stall, 'R', 70)),
     text("Error reading memory at 138"), "R", 20, true},
    {"ReadBackDiffers", [](BootSimOptions& o, const FlashImage&) { o.faults.badFlashOffset = 301; },
     [](const FlashImage& fw) {
         // Offset 301 is the high byte of the word at 300; it reads back with bit 0 flipped.
         return "Verify fail at 300\r\nFound " + hexByte(fw[301] ^ 0x01u) + hexByte(fw[300]) +
                " expect " + hexByte(fw[300]) + hexByte(fw[301]);
     },
     "R"},
    {"LockBitsRefused", commandFault(on(K::WrongByte, 'l', 1)), text("Cannot set lock bits"), "l"},
    {"LineHangsUpMidPage", [](BootSimOptions& o, const FlashImage&) { o.faults.hangUpAfter = 5; },
     text("Error programming low data byte at 0"), "A", 0, true},
};

class UploadFailure : public Upload, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Runs the upload against a board with the row's fault and checks what the
    // user sees; returns the board's command log.
    std::string failWith(int window) {
        const FailureCase& failure = GetParam();
        SCOPED_TRACE("window " + std::to_string(window));
        BootSimOptions options;
        failure.fault(options, firmware);
        board.reset();
        startBoard(options);
        view = RecordingView{};
        sequence.setCommandWindow(window);
        EXPECT_EQ(upload(firmwareFile(firmware)), UploadOutcome::Failed);
        EXPECT_EQ(view.messages, std::vector<std::string>{failure.message(firmware)});
        // The box comes first, then the port is closed and the window given back.
        EXPECT_GE(view.events.size(), 2u);
        if (view.events.size() >= 2 && !view.messages.empty()) {
            EXPECT_EQ(view.events.back(), "idle");
            EXPECT_EQ(view.events[view.events.size() - 2], "warning:" + view.messages[0]);
        }
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(view.busy);
        if (failure.ticksWaited > 0) {
            EXPECT_EQ(wait.ticksWaited(), failure.ticksWaited);
        } else {
            EXPECT_LT(wait.ticksWaited(), wait.tickLimit())
                << "the reply came, the wait ended early";
        }
        return commands();
    }
};

TEST_P(UploadFailure, ShowsItsMessageAndClosesThePort) {
    const std::string oneAtATime = failWith(1);
    EXPECT_EQ(oneAtATime.back(), GetParam().lastCommand[0]) << "sent after the failed reply";
    if (GetParam().oneAtATimeOnly) {
        // Still caught with commands in flight, or read again and found good.
        BootSimOptions options;
        GetParam().fault(options, firmware);
        board.reset();
        startBoard(options);
        view = RecordingView{};
        sequence.setCommandWindow(kLoadWindow);
        const UploadOutcome outcome = upload(firmwareFile(firmware));
        if (outcome != UploadOutcome::Uploaded) {
            EXPECT_EQ(outcome, UploadOutcome::Failed);
            EXPECT_EQ(view.messages.size(), 1u);
        } else {
            EXPECT_NE(view.response.find(" again, one command at a time"), std::string::npos);
            const auto flash = board->flash();
            EXPECT_TRUE(
                std::equal(firmware.begin(), firmware.begin() + kApplicationSize, flash.begin()));
        }
        return;
    }
    // With the windows: the same message, and beyond the failed command at most
    // the loads that were already in flight, or the rest of the page's reads
    // (a page read with reads in flight is judged once all its answers are in).
    const std::string windowed = failWith(kLoadWindow);
    ASSERT_EQ(windowed.substr(0, oneAtATime.size()), oneAtATime);
    const std::string beyond = windowed.substr(oneAtATime.size());
    EXPECT_LT(beyond.size(), static_cast<std::size_t>(kPageSize / 2)) << beyond;
    EXPECT_EQ(beyond.find_first_not_of("cCR"), std::string::npos) << beyond;
}

INSTANTIATE_TEST_SUITE_P(EveryRow, UploadFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Upload, VerifyMessageShowsReplyHighFirstAndImageLowFirst) {
    FlashImage fw = firmware;
    fw[0] = 0x0C;
    fw[1] = 0x94;
    BootSimOptions options;
    options.faults.badFlashOffset = 1;  // reads back 0x95
    startBoard(options);
    EXPECT_EQ(upload(firmwareFile(fw)), UploadOutcome::Failed);
    EXPECT_EQ(view.messages,
              std::vector<std::string>{"Verify fail at 0\r\nFound 950C expect 0C94"});
}

TEST_F(Upload, NoBoardAnswersEndsByItsTickLimit) {
    const int unassigned = 9;
    EXPECT_EQ(upload(firmwareFile(firmware), unassigned), UploadOutcome::Failed);
    EXPECT_EQ(view.response, "Device: ");
    // Why no board could answer follows on a line of its own.
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].rfind(kNoBoard + "\r\nCOM9 names no serial port present now (", 0),
              0u)
        << view.messages[0];
    EXPECT_EQ(ticks.quietTicks, 20);
    EXPECT_EQ(view.events.back(), "idle");
}

TEST_F(Upload, ChecksOfFileAndPortComeBeforeThePortOpens) {
    startBoard();
    const std::string good = firmwareFile(firmware);
    const std::string notHex = home.root() + "/notes.hex";
    testing::writeTextFile(notHex, " :00000001FF\r\n");
    const std::string badSum = home.root() + "/bad.hex";
    testing::writeTextFile(badSum, ":0100000011EE\r\n:0100010022DD\r\n");

    struct Case {
        std::string path;
        std::optional<int> com;
        std::string message;
    };
    const Case cases[] = {
        {"", kBoardCom, "The firmware file cannot be opened"},
        {home.root() + "/missing.hex", kBoardCom, "The firmware file cannot be opened"},
        {notHex, kBoardCom, "The firmware file is not an Intel Hex file"},
        {badSum, std::nullopt, "Checksum error in intel hex file at line 2"},
        {good, std::nullopt, "Select a Comm port to be used"},
    };
    for (const Case& c : cases) {
        view = RecordingView{};
        EXPECT_EQ(upload(c.path, c.com), UploadOutcome::NotStarted) << c.message;
        EXPECT_EQ(view.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "busy"), 0);
    }
    EXPECT_EQ(commands(), "");
}

TEST_F(Upload, ReplyLeftOnTheLineByAnEarlierUseIsNotTakenForTheNext) {
    startBoard();
    // An earlier use of the port ended (the window closed, kelofw-cli was stopped)
    // after the board's answer had come but before it was read.
    port.openPort(kBoardCom, kBootloaderBaud);
    port.writeBytes("S");
    ASSERT_TRUE(platform::waitForHandle(port.waitHandle(), std::chrono::seconds(5)));
    port.closePort();

    ASSERT_EQ(upload(firmwareFile(firmware)), UploadOutcome::Uploaded)
        << ::testing::PrintToString(view.messages);
    EXPECT_EQ(view.events[2], "replace:Device: KELOINT");
}

TEST_F(Upload, InterruptedUploadSendsNothingMore) {
    startBoard();
    view.onQuestion = [this] { wait.interrupt(); };
    EXPECT_EQ(upload(firmwareFile(firmware)), UploadOutcome::Interrupted);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(commands(), "Ss");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(view.events.back(), "idle");
}

TEST_F(Upload, AStopFromOutsideEndsAfterTheExchangeInProgressAndKnowsThePage) {
    startBoard();
    // Asked for while the board takes the fifth page write.
    wait.setStopRequest([this] { return board->count('m') >= 5; });
    EXPECT_EQ(upload(firmwareFile(firmware)), UploadOutcome::Interrupted);
    EXPECT_EQ(commands().back(), 'm');  // answered, and nothing sent after it
    EXPECT_EQ(board->count('m'), 5);
    EXPECT_EQ(sequence.position().stage, UploadStage::Programming);
    EXPECT_EQ(sequence.position().page, 5);
    int pages = 0;
    for (int a = 0; a < kApplicationSize; a += kPageSize) {
        pages += std::all_of(firmware.begin() + a, firmware.begin() + a + kPageSize,
                             [](std::uint8_t b) { return b == 0xFF; })
                     ? 0
                     : 1;
    }
    EXPECT_EQ(sequence.position().pages, pages);
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(view.messages.empty());
}

}  // namespace
}  // namespace kelofw
