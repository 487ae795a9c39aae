/*
 * Tests DialogHandlers against a memory window, a real LinkEngine, scripted user dialogs and a
 * temporary configuration home. Every fixture runs onStartUp first, and TearDown turns each
 * problem the scripted dialogs collected into a failure. Expected messages, questions, save files
 * and opens are queued on the dialogs before the handler runs. Ports are pseudo-terminals
 * registered in the ports file, and profiles and reports are real files. FilesTest also restores
 * the working folder, which saving and Help change.
 */
#include "DialogHandlers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "ConfigProfile.h"
#include "HelpFiles.h"
#include "PortRegistry.h"
#include "TextFile.h"
#include "testing/HostileFiles.h"
#include "testing/MemoryWindow.h"
#include "testing/PtyPair.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempConfigHome.h"

namespace configui {
namespace {

namespace fs = std::filesystem;
using configui::ControlId;
using testing::ScriptedDialogs;

// Reads the whole file in binary, so the CR LF line ends of the reports are compared as written; a
// missing file gives an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class HandlersTest : public ::testing::Test {
protected:
    // Every test starts as a launched program does: defaults shown and the COM port loaded from a
    // profile that does not exist yet, so 0.
    void SetUp() override { handlers.onStartUp(); }

    void TearDown() override {
        // Each problem the scripted dialogs collected is turned into a failure of this test.
        for (const std::string& problem : dialogs.problems()) {
            ADD_FAILURE() << problem;
        }
    }

    // Registers a pseudo-terminal as COM3 and lets the engine open it.
    void openPort() {
        pty = std::make_unique<platform::testing::PtyPair>();
        // COM3 is registered in the same ports file the engine was built with, so the connect tick
        // finds the pseudo-terminal.
        ASSERT_TRUE(platform::PortRegistry(home.portsIni()).assign(3, pty->slavePath()));
        window.fields().commPort = 3;
        window.showFields();
        // onConnect only starts the connection; one connect tick opens the port.
        handlers.onConnect();
        engine.onConnectTick();
        ASSERT_TRUE(engine.portOpen());
        // The connection's requests are dropped so that tests see only what the handler under test
        // queues.
        engine.commands().clear();
    }

    void typeTimers(const std::string& retrig, const std::string& run,
                    const std::string& backStop) {
        window.setFieldText(ControlId::Retrig, retrig);
        window.setFieldText(ControlId::Run, run);
        window.setFieldText(ControlId::BackStop, backStop);
    }

    // The queued request codes in the order the link would send them.
    std::vector<int> queued() const { return engine.commands().inRunOrder(); }

    platform::testing::TempConfigHome home;
    testing::MemoryWindow window;
    // Declared before dialogs and handlers, which hold references to it; members are built in
    // declaration order.
    devicelink::LinkEngine engine{window, home.portsIni()};
    ScriptedDialogs dialogs;
    DialogHandlers handlers{window, engine, dialogs, profilePath()};
    std::unique_ptr<platform::testing::PtyPair> pty;
};

TEST_F(HandlersTest, StartUpShowsTheDefaultsAndComPortZeroWithoutAProfile) {
    // There is no profile, so loadCommPort gives 0, which is shown unchecked.
    EXPECT_EQ(window.fieldText(ControlId::CommPort), "0");
    EXPECT_EQ(window.fieldText(ControlId::Address), "2");
    EXPECT_EQ(window.fieldText(ControlId::Retrig), "0");
    EXPECT_EQ(window.fieldText(ControlId::Run), "10");
    EXPECT_EQ(window.fieldText(ControlId::BackStop), "15");
    EXPECT_EQ(devicelink::statusLineText(engine.device().link), "STATUS: Link is stopped");
    EXPECT_EQ(window.settings().name, "Insert name here");
    EXPECT_EQ(devicelink::serviceDueText(engine.device().serviceDate), "Next due ");
    EXPECT_EQ(window.settings().fanControl, 1);
    EXPECT_TRUE(window.settings().voltageApplied);
    // The fields' machine name and the settings name come from different defaults and differ in
    // case.
    EXPECT_EQ(window.fields().machineName, "Insert Name Here");
    // Start-up queues no request to the device.
    EXPECT_EQ(engine.commands().count(), 0);
}

TEST_F(HandlersTest, ProfileKeepsTheComPortNumberBetweenRuns) {
    window.setFieldText(ControlId::CommPort, "3");
    // The edit is read into the fields first; shut-down saves fields().commPort, not the text.
    handlers.onCommPortChanged();
    handlers.onShutDown();
    // The file did not exist, so the saved profile holds just this section and entry.
    EXPECT_EQ(readBytes(profilePath()), "[Kelo Config]\nComm Port=3\n");

    testing::MemoryWindow nextWindow;
    devicelink::LinkEngine nextEngine(nextWindow, home.portsIni());
    // A second handler with a fresh window and engine on the same profile plays the next run.
    DialogHandlers next(nextWindow, nextEngine, dialogs, profilePath());
    next.onStartUp();
    EXPECT_EQ(nextWindow.fieldText(ControlId::CommPort), "3");
}

// A profile that is there but cannot be read is named once, at start, costs no
// memory, and is never written over, whatever the port is at exit.
TEST_F(HandlersTest, AProfileThatCannotBeReadIsNamedOnceAndLeftAlone) {
    for (const auto& hostile : platform::testing::hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        if (hostile.ordinaryUserOnly && ::geteuid() == 0) {
            continue;  // the test script runs these tests once more as an ordinary user
        }
        // hostile.name[0] puts the case name's first character in front of the file name, giving
        // each case its own file.
        const std::string path = home.root() + "/" + hostile.name[0] + "-profile.ini";
        hostile.make(path);
        // The kind and size are taken before anything runs, to show later that the file was left
        // as it was; file_size takes an error_code because some cases are not regular files.
        const auto kind = fs::symlink_status(path).type();
        std::error_code error;
        const auto size = fs::file_size(path, error);

        testing::MemoryWindow startWindow;
        devicelink::LinkEngine startEngine(startWindow, home.portsIni());
        ScriptedDialogs told;
        DialogHandlers start(startWindow, startEngine, told, path);
        start.onStartUp();
        // An unreadable profile gives 0, the same as no profile.
        EXPECT_EQ(startWindow.fieldText(ControlId::CommPort), "0");
        ASSERT_EQ(told.messagesShown().size(), 1u);
        const std::string& message = told.messagesShown()[0];
        // rfind at position 0 tests how the message starts: the fixed text, "cannot read ", the
        // path and a colon, with the case's reason somewhere after.
        EXPECT_EQ(message.rfind(kProfileUnreadable + std::string("cannot read ") + path + ": ", 0),
                  0u)
            << message;
        EXPECT_NE(message.find(hostile.reason), std::string::npos) << message;

        // A valid port of 4 is entered so that shut-down really tries to save.
        startWindow.setFieldText(ControlId::CommPort, "4");
        start.onCommPortChanged();
        start.onShutDown();
        // Still one message: the save fails for the same reason as the start did, and onShutDown
        // does not repeat it.
        EXPECT_EQ(told.messagesShown().size(), 1u);
        EXPECT_EQ(fs::symlink_status(path).type(), kind);
        EXPECT_EQ(fs::file_size(path, error), size);

        // Each load runs under childPeakKilobytes; loading the hostile file may peak at most 4 MiB
        // above loading a missing file.
        const long peak = platform::testing::childPeakKilobytes([&] { loadCommPort(path); });
        const long none = platform::testing::childPeakKilobytes([&] { loadCommPort(path + "x"); });
        EXPECT_LT(peak - none, 4 * 1024) << peak << " kB against " << none << " kB";
    }
}

// A folder that takes no profile says so at exit instead of losing the port.
TEST_F(HandlersTest, APortThatCannotBeSavedIsNamedAtExit) {
    // A plain file where a folder should be means the profile path below it cannot be created.
    std::ofstream(home.root() + "/plain-file") << "x";
    const bool root = ::geteuid() == 0;
    const fs::path readOnly = fs::path(home.root()) / "read-only";
    fs::create_directories(readOnly);
    // Read and search only, so no file can be made in it; root ignores this, so the path is tried
    // only by ordinary users.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<std::string> paths = {home.root() + "/plain-file/kelo/Kelo Configuration.ini"};
    if (!root) {
        paths.push_back((readOnly / "Kelo Configuration.ini").string());
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        testing::MemoryWindow exitWindow;
        devicelink::LinkEngine exitEngine(exitWindow, home.portsIni());
        ScriptedDialogs told;
        DialogHandlers exiting(exitWindow, exitEngine, told, path);
        exiting.onStartUp();
        // A profile that is simply missing at start is no problem to report.
        EXPECT_TRUE(told.messagesShown().empty());
        exitWindow.setFieldText(ControlId::CommPort, "5");
        exiting.onCommPortChanged();
        exiting.onShutDown();
        ASSERT_EQ(told.messagesShown().size(), 1u);
        // The message starts with the fixed text, "cannot write ", the path and a colon.
        EXPECT_EQ(told.messagesShown()[0].rfind(
                      kPortNotSaved + std::string("cannot write ") + path + ": ", 0),
                  0u)
            << told.messagesShown()[0];
        EXPECT_FALSE(fs::exists(path));
    }
    // Permissions are given back so that the temporary home can be removed.
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST_F(HandlersTest, ComPortCheckPutsTwoForNumbersAboveTen) {
    // 12 draws the range message and, being above 10, is replaced by 2.
    dialogs.expectMessage("Please enter an integer between 1 and 9.");
    window.setFieldText(ControlId::CommPort, "12");
    handlers.onCommPortChanged();
    EXPECT_EQ(window.fieldText(ControlId::CommPort), "2");
    EXPECT_EQ(window.fields().commPort, 2);

    dialogs.expectMessage("Please enter an integer between 1 and 9.");
    // 10 also draws the message but is not above 10, so it is kept, with the focus on the field.
    window.setFieldText(ControlId::CommPort, "10");
    handlers.onCommPortChanged();
    EXPECT_EQ(window.fieldText(ControlId::CommPort), "10");
    EXPECT_EQ(window.fields().commPort, 10);
    EXPECT_EQ(window.focused(), ControlId::CommPort);
}

TEST_F(HandlersTest, AddressCheckAllowsUpToSixteenWhileTyping) {
    window.setFieldText(ControlId::CommPort, "3");  // a valid field after the address
    window.setFieldText(ControlId::Address, "12");
    handlers.onAddressChanged();
    // 12 is within 1 to 16, so no message is shown and the text stays.
    EXPECT_EQ(window.fieldText(ControlId::Address), "12");

    dialogs.expectMessage("Please enter an integer between 1 and 16.");
    window.setFieldText(ControlId::Address, "20");
    handlers.onAddressChanged();
    // 20 is out of range, so it is replaced by 2 with the whole text selected.
    EXPECT_EQ(window.fieldText(ControlId::Address), "2");
    EXPECT_EQ(window.selectedAll(), ControlId::Address);
}

TEST_F(HandlersTest, WriteWithoutAnOpenPortReadsNothing) {
    typeTimers("7", "99", "1");
    dialogs.expectMessage("Error \nNo port open");
    // The port check comes before the exchange, so the typed Run of 99 is never read: the field
    // keeps 10 while the edit still shows 99.
    handlers.onWrite();
    EXPECT_EQ(window.fields().run, 10);
    EXPECT_EQ(window.fieldText(ControlId::Run), "99");
    EXPECT_EQ(engine.commands().count(), 0);

    dialogs.expectMessage("Error \nNo port open");
    handlers.onRead();
    EXPECT_FALSE(engine.rxBusy());
}

TEST_F(HandlersTest, WriteAndReadWaitForEachOther) {
    openPort();
    // Rx busy blocks Write and Tx busy blocks Read before either touches the queue.
    engine.setRxBusy(true);
    dialogs.expectMessage("Wait for Rx to complete");
    handlers.onWrite();
    engine.setRxBusy(false);
    engine.setTxBusy(true);
    dialogs.expectMessage("Wait for Tx to complete");
    handlers.onRead();
    EXPECT_EQ(engine.commands().count(), 0);
}

TEST_F(HandlersTest, WriteRefusesTimersOutOfRangeAndRestoresAllThree) {
    openPort();
    struct Case {
        const char *retrig, *run, *backStop;
        std::string message;
    };
    // Each case breaks one timer rule. With Run 3 and BackStop 70 both out of range, the BackStop
    // message shows. The last two give the smallest Retrig for a Run: 99 for 59, 50 for 10.
    const Case cases[] = {
        {"0", "10", "1", "BackStop range is\n 2 minutes to 60 minutes"},
        {"0", "10", "61", "BackStop range is\n 2 minutes to 60 minutes"},
        {"0", "5", "15", "Run Timer range is\n 6s to 59s"},
        {"0", "60", "15", "Run Timer range is\n 6s to 59s"},
        {"0", "3", "70", "BackStop range is\n 2 minutes to 60 minutes"},
        {"251", "10", "15", "Retrig max is \n 250s"},
        {"98", "59", "15", "Retrig minimum is \n99"},
        {"49", "10", "15", "Retrig minimum is \n50"},
    };
    for (const Case& c : cases) {
        window.setFieldText(ControlId::Address, "5");
        typeTimers(c.retrig, c.run, c.backStop);
        dialogs.expectMessage(c.message);
        handlers.onWrite();
        // After each refusal the edits show the saved timers 0, 10 and 15 again.
        EXPECT_EQ(window.fieldText(ControlId::Retrig), "0") << c.message;
        EXPECT_EQ(window.fieldText(ControlId::Run), "10") << c.message;
        EXPECT_EQ(window.fieldText(ControlId::BackStop), "15") << c.message;
        EXPECT_EQ(window.fields().address, 5) << "the address keeps what was read";
        EXPECT_FALSE(engine.txBusy());
        EXPECT_EQ(engine.commands().count(), 0);
    }
}

TEST_F(HandlersTest, WriteQueuesTheWritesThenTheReadBacks) {
    openPort();
    window.setFieldText(ControlId::Address, "12");  // allowed while typing, not on the device
    typeTimers("99", "59", "60");
    handlers.onWrite();
    // An address of 12 passes while typing but is shown as 2 after the Write.
    EXPECT_EQ(window.fieldText(ControlId::Address), "2");
    EXPECT_EQ(window.fields().retrig, 99);
    // m_retrigMin holds the minimum for Run 59, which is 99, so Retrig 99 is accepted.
    EXPECT_EQ(handlers.m_retrigMin, 99);
    EXPECT_TRUE(engine.txBusy());
    // Ten codes, and 13, 3, 9, 11, 7 among them are the same five that Read queues.
    EXPECT_EQ(queued(), (std::vector<int>{4, 8, 10, 12, 13, 3, 9, 11, 7, 1}));
}

TEST_F(HandlersTest, WriteGoesOnAfterAFieldThatIsNoNumber) {
    openPort();
    window.setFieldText(ControlId::Address, "x");
    typeTimers("0", "70", "15");  // not read: the exchange stops at the address
    dialogs.expectMessage("Please enter an integer.");
    handlers.onWrite();
    EXPECT_EQ(window.focused(), ControlId::Address);
    // Run keeps 10 because the exchange stopped before it, and the timer check then judges 10 and
    // passes, so all ten requests are queued after the message.
    EXPECT_EQ(window.fields().run, 10);
    EXPECT_EQ(engine.commands().count(), 10);
}

TEST_F(HandlersTest, ReadQueuesTheFiveReads) {
    openPort();
    handlers.onRead();
    EXPECT_TRUE(engine.rxBusy());
    EXPECT_EQ(queued(), (std::vector<int>{13, 3, 9, 11, 7}));
}

TEST_F(HandlersTest, ConnectButtonStartsStopsAndClosesWithConfirmation) {
    window.fields().commPort = 3;
    handlers.onConnect();
    EXPECT_TRUE(engine.connecting());
    // Without Fluid Cal, starting a connection queues 62 requests.
    EXPECT_EQ(engine.commands().count(), 62);

    handlers.onConnect();  // before the port opened: no question
    EXPECT_FALSE(engine.connecting());
    EXPECT_EQ(devicelink::statusLineText(engine.device().link), "STATUS: Link is stopped");

    window.setFluidCalChecked(true);
    openPort();
    // The first answer is Cancel, so the port stays open; the second is OK and closes it.
    dialogs.expectQuestion("Confirm \n Close Port", false);
    handlers.onConnect();
    EXPECT_TRUE(engine.portOpen());

    dialogs.expectQuestion("Confirm \n Close Port", true);
    handlers.onConnect();
    EXPECT_FALSE(engine.portOpen());
    EXPECT_FALSE(engine.portOpen());
    EXPECT_EQ(devicelink::statusLineText(engine.device().link), "STATUS: Link is stopped");
}

TEST_F(HandlersTest, ConnectWithFluidCalQueuesFiveCalibrationStarts) {
    window.setFluidCalChecked(true);
    handlers.onConnect();
    const std::vector<int> order = queued();
    // Fluid Cal adds five requests of code 24 after four of code 1, making 67 instead of 62.
    ASSERT_EQ(order.size(), 67u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 10),
              (std::vector<int>{1, 1, 1, 1, 24, 24, 24, 24, 24, 13}));
}

TEST_F(HandlersTest, SetDefaultsTouchesNeitherAddressNorComPortNorTheDevice) {
    window.fields().address = 7;
    window.fields().commPort = 4;
    window.fields().run = 30;
    window.fields().machineName = "Depot";
    window.settings().name = "Depot";
    window.settings().powerSave = true;
    // Set Defaults resets the settings and the timers but leaves the address, the COM port and the
    // fields' machine name.
    handlers.onSetDefaults();
    EXPECT_EQ(window.fieldText(ControlId::Address), "7");
    EXPECT_EQ(window.fieldText(ControlId::CommPort), "4");
    EXPECT_EQ(window.fieldText(ControlId::Run), "10");
    EXPECT_EQ(window.settings().name, "Insert name here");
    EXPECT_EQ(window.fields().machineName, "Depot");
    EXPECT_FALSE(window.settings().powerSave);
    EXPECT_EQ(engine.commands().count(), 0);
}

TEST_F(HandlersTest, ButtonsThatQueueOneRequest) {
    handlers.onSetDate();
    handlers.onSetService();
    window.appendEventLine("old line");
    handlers.onGetAll();
    EXPECT_TRUE(window.eventLines().empty());
    // Set Date, Set Service and Get All each queue one code, and Get All also clears the event
    // list.
    EXPECT_EQ(queued(), (std::vector<int>{21, 14, 16}));

    window.appendEventLine("line");
    handlers.onClear();
    EXPECT_TRUE(window.eventLines().empty());
    // Clear only empties the list; the queue keeps its three codes.
    EXPECT_EQ(engine.commands().count(), 3);
}

TEST_F(HandlersTest, ExitAsksFirst) {
    dialogs.expectQuestion("Confirm Exit", false);
    EXPECT_FALSE(handlers.confirmExit());
    dialogs.expectQuestion("Confirm Exit", true);
    EXPECT_TRUE(handlers.confirmExit());
}

// Saving and Help change the working folder; each test gets it back.
class FilesTest : public HandlersTest {
protected:
    void SetUp() override {
        HandlersTest::SetUp();
        // The working folder is recorded here and restored in TearDown before HandlersTest's own
        // checks.
        startFolder = fs::current_path();
        folder = fs::path(home.root()) / "reports";
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::current_path(startFolder);
        HandlersTest::TearDown();
    }

    fs::path startFolder;
    fs::path folder;
};

TEST_F(FilesTest, SaveWritesTheEventListAndTheReport) {
    window.appendEventLine("Event = System Set at 01/02/25 10:00:00");
    window.appendEventLine("*** Smoke");
    window.appendEventLine("Event = Mains Fail");
    dialogs.expectSaveFile((folder / "events.txt").string());
    handlers.onSaveEvents();
    // A line that begins with "***" is joined after padding to the line before it, and every line
    // ends in CR LF.
    EXPECT_EQ(readBytes(folder / "events.txt"),
              "Event = System Set at 01/02/25 10:00:00          *** Smoke\r\n"
              "Event = Mains Fail\r\n");

    dialogs.expectSaveFile((folder / "settings.txt").string());
    handlers.onSaveAll();
    const std::string report = readBytes(folder / "settings.txt");
    EXPECT_EQ(report.rfind("KELO CONFIGURATION SETTINGS\r\n***************************\r\n", 0),
              0u);
    // The settings report has seventeen line ends, two of them in the heading.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 17);
}

TEST_F(FilesTest, CancelledSaveWritesNothing) {
    // A cancelled dialog and an empty file name are both treated as no choice.
    dialogs.expectSaveFile(std::nullopt);
    handlers.onSaveAll();
    dialogs.expectSaveFile(std::string());
    handlers.onSaveEvents();
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(FilesTest, SaveIntoAFolderThatCannotBeWrittenTellsTheUser) {
    const bool root = ::geteuid() == 0;
    // Root can write into a read-only folder, so as root the test saves under /sys instead.
    const fs::path locked = root ? fs::path("/sys") : folder;
    if (!root) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string path = (locked / "settings.txt").string();
    dialogs.expectSaveFile(path);
    // The message carries the system's reason text for a refused write.
    dialogs.expectMessage(saveFailedMessage(path, "Permission denied"));
    handlers.onSaveAll();
    // Permissions are given back before the check, so the folder can be removed later.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(locked / "settings.txt"));
}

TEST_F(FilesTest, HelpOpensTheManualInTheFolderOfTheLastSave) {
    std::ofstream(folder / "kelo manual.pdf") << "%PDF";
    dialogs.expectSaveFile((folder / "report.txt").string());
    // Saving makes the report's folder the working folder, so Help finds the manual there.
    handlers.onSaveAll();

    // The opened path is built from the working folder as the system reports it, hence canonical.
    dialogs.expectOpen((fs::canonical(folder) / "kelo manual.pdf").string(), true);
    handlers.onHelp();
}

TEST_F(FilesTest, HelpWithoutTheManualShowsTheFolder) {
    fs::current_path(folder);
    const std::string here = fs::current_path().string();
    dialogs.expectMessage("Help files not found !\n Navigate to find");
    dialogs.expectOpen(here, true);
    // With no manual, the message is shown and then the working folder is opened for the user to
    // look in.
    handlers.onHelp();

    // A manual that no program can show: the same message and folder.
    std::ofstream(folder / "kelo manual.pdf") << "%PDF";
    // The opener fails for the manual, which brings the same message and opens its folder; that
    // second open failing is not reported.
    dialogs.expectOpen(here + "/kelo manual.pdf", false);
    dialogs.expectMessage("Help files not found !\n Navigate to find");
    dialogs.expectOpen(here, false);
    handlers.onHelp();
}

TEST_F(FilesTest, HelpLooksInTheWorkingFolderThenBesideTheProgramThenInTheDocFolder) {
    const fs::path program = fs::path(home.root()) / "usr" / "bin";
    const fs::path docs = fs::path(home.root()) / "usr" / "share" / "doc" / "kelo";
    // installedDocFolder maps a bin folder to the sibling share/doc/kelo.
    ASSERT_EQ(installedDocFolder(program.string()), docs.string());
    fs::create_directories(program);
    fs::create_directories(docs);
    handlers.setProgramFolder(program.string());
    fs::current_path(folder);
    const std::string here = fs::current_path().string();

    // Installed: only the documentation folder holds it.
    std::ofstream(docs / "kelo manual.pdf") << "%PDF";
    dialogs.expectOpen((docs / "kelo manual.pdf").string(), true);
    handlers.onHelp();
    // A copy beside the program comes first...
    std::ofstream(program / "kelo manual.pdf") << "%PDF";
    dialogs.expectOpen((program / "kelo manual.pdf").string(), true);
    handlers.onHelp();
    // ...and one in the working folder before both.
    std::ofstream(folder / "kelo manual.pdf") << "%PDF";
    dialogs.expectOpen(here + "/kelo manual.pdf", true);
    handlers.onHelp();
}

TEST_F(FilesTest, HelpWhoseOpenerFailsShowsTheFolderThatHoldsTheManual) {
    const fs::path program = fs::path(home.root()) / "bin";
    const fs::path docs = fs::path(installedDocFolder(program.string()));
    fs::create_directories(docs);
    std::ofstream(docs / "kelo manual.pdf") << "%PDF";
    handlers.setProgramFolder(program.string());
    fs::current_path(folder);

    // When the manual in the documentation folder cannot be opened, that folder is opened, not the
    // working folder.
    dialogs.expectOpen((docs / "kelo manual.pdf").string(), false);
    dialogs.expectMessage("Help files not found !\n Navigate to find");
    dialogs.expectOpen(docs.string(), true);
    handlers.onHelp();
}

TEST_F(FilesTest, HelpInAWorkingFolderThatWasDeletedShowsOnlyTheMessage) {
    const fs::path gone = folder / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    // The process stays in a folder that no longer exists, so the working folder has no path and
    // no folder is opened.
    fs::remove(gone);
    dialogs.expectMessage("Help files not found !\n Navigate to find");
    handlers.onHelp();
}

TEST_F(FilesTest, HelpBuildsTheWholePathInADeepFolder) {
    fs::path deep = folder;
    for (int i = 0; i < 12; ++i) {
        deep /= "a-folder-with-a-long-name-" + std::to_string(i);
    }
    fs::create_directories(deep);
    std::ofstream(deep / "kelo manual.pdf") << "%PDF";
    fs::current_path(deep);
    // A path over 300 characters checks that the whole working folder path reaches the opener.
    ASSERT_GT(fs::current_path().string().size(), 300u);
    dialogs.expectOpen(fs::current_path().string() + "/kelo manual.pdf", true);
    handlers.onHelp();
}

}  // namespace
}  // namespace configui
