// The uploader's window, clicked as a person would, against the simulated board.
// On Windows, where no pseudo-terminal can be had, the tests that need the
// board or a line of their own are skipped.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <memory>

#include "BrowseFolder.h"
#include "MessageBox.h"
#include "ProgressBox.h"
#include "Prompts.h"
#include "UploaderWindow.h"
#include "testing/NoPseudoTerminal.h"
#include "testing/TempConfigHome.h"
#include "testing/UploadTestSupport.h"
#ifndef _WIN32
#include "BootSimulator.h"
#include "testing/OtherProgram.h"
#include "testing/PtyPair.h"
#endif

namespace kelofw {
namespace {

// Answers the boxes and the dialog a test expects, in order; anything else is
// recorded as unexpected and fails the test.
class ScriptedPrompts : public Prompts {
public:
    // Each prompt sort has its own kind, and a script entry must match it. The unexpected list
    // records the kind as its enumerator's integer, so Warning is 0, Information 1, Question 2 and
    // OpenFile 3 in a failure message.
    enum class Kind { Warning, Information, Question, OpenFile };
    // One scripted answer. `yes` matters only for a Question. `whileOpen` runs while the window is
    // still inside the prompt call, so a test can look at the window mid-upload or start a close
    // from there.
    struct Expected {
        Kind kind;
        QString text;  // the box's text; for the dialog, the path to return
        bool yes = true;
        std::function<void()> whileOpen;
    };

    // Entries are consumed front first, so a test must call expect in the same order the window
    // shows its boxes.
    void expect(Kind kind, const QString& text, bool yes = true,
                std::function<void()> whileOpen = {}) {
        m_expected.push_back({kind, text, yes, std::move(whileOpen)});
    }

    // Warning and Information ignore the answer; only the matching check and `whileOpen` matter
    // for them.
    void warning(QWidget*, const QString& text) override { take(Kind::Warning, text); }
    void information(QWidget*, const QString& text) override { take(Kind::Information, text); }
    // On a mismatch, take returns `yes` as false, so an unscripted question is answered No and the
    // window does not go on as if approved.
    bool question(QWidget*, const QString& text) override { return take(Kind::Question, text).yes; }
    // Each dialog is logged as filter|title|folder so a test can check where it opened. The
    // scripted text is the returned path, and an empty text stands for Cancel.
    QString openFile(QWidget*, const QString& filter, const QString& title,
                     const QString& folder) override {
        dialogs.append(filter + "|" + title + "|" + folder);
        return take(Kind::OpenFile, {}).text;
    }

    // Every box that did not match the script goes here; cleanup fails the test when this list is
    // not empty.
    QStringList unexpected;
    QStringList dialogs;
    // True once each expected box has come. Cleanup uses it to catch a box the window never
    // showed.
    bool allAnswered() const { return m_expected.empty(); }

private:
    // An expected text ending in "*" asks only for the beginning.
    static bool matches(const QString& expected, const QString& text) {
        // chopped(1) drops the star, so the pattern "abc*" matches "abcdef" by prefix. Without a
        // star the texts must be equal.
        return expected.endsWith(QLatin1Char('*')) ? text.startsWith(expected.chopped(1))
                                                   : text == expected;
    }

    // Rejects a box when nothing is queued, when the kind differs, or when the text does not
    // match. Dialogs carry no text to compare. A rejected box leaves the front entry in place and
    // returns an empty answer with `yes` false.
    Expected take(Kind kind, const QString& text) {
        if (m_expected.empty() || m_expected.front().kind != kind ||
            (kind != Kind::OpenFile && !matches(m_expected.front().text, text))) {
            unexpected.append(QStringLiteral("box %1: %2").arg(static_cast<int>(kind)).arg(text));
            return {kind, {}, false, {}};
        }
        // The entry is copied and popped before `whileOpen` runs. That callback may cause further
        // boxes, such as the close question, and these must take the next entry, not this one
        // again.
        Expected next = m_expected.front();
        m_expected.pop_front();
        if (next.whileOpen) {
            next.whileOpen();
        }
        return next;
    }

    std::deque<Expected> m_expected;
};

using Kind = ScriptedPrompts::Kind;

// The warning for a wrong or missing reply from the board. In the port tests, a cause line may
// follow it after one more newline.
const QString kNoBoard = QStringLiteral(
    "Incorrect response from board\nEnsure you have selected the right COM port and that board "
    "is in bootloader mode");
const QString kSuccess = QStringLiteral(
    "Firmware has been successfully uploaded\nRepower the board to run the new firmware");

}  // namespace

// Each test gets a fresh temporary home and script from init. Each builds only the board, ports
// and window it needs, and cleanup tears them down and checks the script.
class UploaderWindowTest : public QObject {
    Q_OBJECT

private:
    // The temporary home. Its root holds the hex file, the made-up machine folder and any plain
    // files a test writes.
    std::unique_ptr<platform::testing::TempConfigHome> m_home;
    std::unique_ptr<bootsim::BootSimulator> m_board;
    std::unique_ptr<platform::PortRegistry> m_registry;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<UploaderWindow> m_window;
    // The image that is written to the hex file and later compared with the simulator's flash.
    FlashImage m_firmware = testing::sampleFirmware();

    // The com field is forced to 4 whatever the caller passes, so the simulated board always
    // appears as COM4.
    void startBoard(bootsim::BootSimOptions options = {}) {
        options.com = 4;
        m_board = std::make_unique<bootsim::BootSimulator>(options);
        QVERIFY2(m_board->start(), m_board->error().c_str());
    }

    // The registry is built before the window because the window keeps a reference to it. Waiting
    // for exposure makes the geometry and grab checks see a laid-out, painted window.
    void openWindow() {
        // A made-up machine: only the ports the test registers exist.
        m_registry =
            std::make_unique<platform::PortRegistry>(std::string(), m_home->root() + "/machine");
        m_window = std::make_unique<UploaderWindow>(*m_prompts, *m_registry);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Looks up a control by object name among the window's descendants. qFatal stops the whole
    // run, since every later check on a missing control would be meaningless.
    template <typename T>
    T* control(const char* name) {
        T* widget = m_window->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("no control %s", name);
        }
        return widget;
    }

    // Rewrites the same fw.hex on each call and returns its path. Calling it twice, as the Send
    // test does, gives the same path both times.
    QString firmwareFile() {
        const std::string path = m_home->root() + "/fw.hex";
        testing::writeHexFile(path, m_firmware);
        return QString::fromStdString(path);
    }

    // keyClicks adds to what the edit already holds, so the tests use it on an empty box. Focus is
    // set first so the keys reach this edit.
    void typeFileName(const QString& path) {
        auto* fileNameEdit = control<QLineEdit>("fileNameEdit");
        fileNameEdit->setFocus();
        QTest::keyClicks(fileNameEdit, path);
    }

    // Moves the choice only downward, with one Down key per step, so the combo behaves as under a
    // user. From index -1, reaching index 0 takes one press. A target above the current choice
    // leaves the loop unrun and fails the compare.
    void pickPort(const QString& name) {
        auto* combo = control<QComboBox>("portCombo");
        const int index = combo->findText(name);
        QVERIFY(index >= 0);
        combo->setFocus();
        for (int i = combo->currentIndex(); i < index; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
        }
        QCOMPARE(combo->currentIndex(), index);
    }

    // Closes the window, as the user would, once the board has written `pages` pages.
    void closeWhenPagesWritten(int pages) {
        auto* watch = new QTimer(m_window.get());
        watch->setInterval(1);
        connect(watch, &QTimer::timeout, m_window.get(), [this, watch, pages] {
            if (m_board->count('m') >= pages) {
                watch->stop();
                m_window->close();
            }
        });
        watch->start();
    }

    // The tests check results straight after this click, because the click returns only once the
    // upload and its boxes are over.
    void clickUpload() { QTest::mouseClick(control<QPushButton>("uploadButton"), Qt::LeftButton); }

    QString response() { return control<QPlainTextEdit>("responseText")->toPlainText(); }

    // Builds the confirmation text. The board name fills %1 twice, and the path follows "data:"
    // with no space between them.
    QString question(const QString& path, const char* board = "Interface") {
        return QStringLiteral(
                   "Kelo %1 Bootloader found\nReady to replace the firmware in the Kelo "
                   "%1 board\nwith this data:%2\nOK to start?")
            .arg(QLatin1String(board), path);
    }

    // The state the Upload button, the pointer and the inputs show during an upload.
    void expectBusy() {
        // Everything a user could change, and the Upload button, is locked while the port is held;
        // the file name box becomes read-only rather than disabled.
        QVERIFY(!control<QPushButton>("uploadButton")->isEnabled());
        QCOMPARE(m_window->cursor().shape(), Qt::WaitCursor);
        QVERIFY(!control<QPushButton>("browseButton")->isEnabled());
        QVERIFY(!control<QComboBox>("portCombo")->isEnabled());
        QVERIFY(control<QLineEdit>("fileNameEdit")->isReadOnly());
        QVERIFY(m_window->portInUse());
    }

    // Omits the Upload button, the cursor and the port state, so it can run inside boxes where
    // only the inputs are settled.
    void expectInputsFree() {
        QVERIFY(control<QPushButton>("browseButton")->isEnabled());
        QVERIFY(control<QComboBox>("portCombo")->isEnabled());
        QVERIFY(!control<QLineEdit>("fileNameEdit")->isReadOnly());
    }

    // The window must be active for key clicks sent to the focus widget to move focus as they
    // would for a user.
    void activateWindow() {
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Sends Tab to whatever holds focus now, so focus must already be inside the window.
    void pressTab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    // The full resting state: all controls usable, the arrow cursor, and no port held.
    void expectIdle() {
        QVERIFY(control<QPushButton>("uploadButton")->isEnabled());
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(control<QPushButton>("browseButton")->isEnabled());
        QVERIFY(control<QComboBox>("portCombo")->isEnabled());
        QVERIFY(!control<QLineEdit>("fileNameEdit")->isReadOnly());
        QVERIFY(!m_window->portInUse());
    }

private slots:
    // Test mode moves QStandardPaths to test locations, so the window never reads or writes the
    // user's real settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A new home and an empty script for every test. Boards, registries and windows are made
    // inside the tests.
    void init() {
        m_home = std::make_unique<platform::testing::TempConfigHome>();
        m_prompts = std::make_unique<ScriptedPrompts>();
    }

    // The window goes first, since it refers to the prompts and the registry and holds the port.
    // Its close may show boxes, and these are counted before the script is checked. The home goes
    // last because files live under it.
    void cleanup() {
        m_window.reset();
        m_registry.reset();
        m_board.reset();
        QVERIFY2(m_prompts->unexpected.isEmpty(), qPrintable(m_prompts->unexpected.join("; ")));
        QVERIFY2(m_prompts->allAnswered(), "a box the test expected did not come");
        m_home.reset();
    }

    void startsWithTheDesignedWindow() {
        openWindow();
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Kelo Firmware Uploader"));
        QVERIFY(!m_window->windowIcon().isNull());
        QCOMPARE(m_window->size(), QSize(312, 290));
        // Control, twips (left, top, width, height) at 15 twips a pixel.
        const struct {
            const char* name;
            int left, top, width, height;
        } layout[] = {
            {"fileNameLabel", 120, 120, 1875, 255},  {"fileNameEdit", 120, 360, 3555, 315},
            {"browseButton", 3720, 360, 855, 375},   {"portLabel", 120, 900, 2535, 255},
            {"portCombo", 120, 1140, 2175, 315},     {"progressBox", 120, 1740, 4455, 315},
            {"responseText", 120, 2400, 4455, 1035}, {"commandEdit", 3660, 3540, 555, 315},
            {"uploadButton", 1440, 3720, 1755, 435}, {"sendButton", 3660, 3960, 615, 315},
            {"versionLabel", 120, 4020, 1155, 255},
        };
        for (const auto& c : layout) {
            QCOMPARE(control<QWidget>(c.name)->geometry(),
                     QRect(c.left / 15, c.top / 15, c.width / 15, c.height / 15));
        }
        QCOMPARE(control<QLabel>("fileNameLabel")->text(), QStringLiteral("Firmware file name"));
        QCOMPARE(control<QLabel>("portLabel")->text(), QStringLiteral("Available Comm ports"));
        QCOMPARE(control<QLabel>("fileNameLabel")->buddy(), control<QWidget>("fileNameEdit"));
        QCOMPARE(control<QLabel>("portLabel")->buddy(), control<QWidget>("portCombo"));
        QCOMPARE(control<QPushButton>("browseButton")->text(), QStringLiteral("Browse..."));
        QCOMPARE(control<QPushButton>("uploadButton")->text(), QStringLiteral("Upload"));
        QCOMPARE(control<QLabel>("versionLabel")->text(), QStringLiteral("v1.1.0"));
        QCOMPARE(control<QLineEdit>("fileNameEdit")->text(), QString());
        QCOMPARE(response(), QStringLiteral("Response...\n"));
        // The command box and Send stay hidden, yet they still hold text and react to click() and
        // setText, which the Send test uses.
        QVERIFY(control<QWidget>("commandEdit")->isHidden());
        QVERIFY(control<QWidget>("sendButton")->isHidden());
        QCOMPARE(control<QLineEdit>("commandEdit")->text(), QStringLiteral("a"));
        QCOMPARE(control<QComboBox>("portCombo")->currentIndex(), -1);
        QCOMPARE(control<ProgressBox>("progressBox")->percent(), 0.0);
        // The tick timer runs from construction, before any upload, at a 100 ms interval.
        QVERIFY(m_window->tickTimer().isActive());
        QCOMPARE(m_window->tickTimer().interval(), 100);

        // The tab order among the controls that take focus.
        const char* order[] = {"fileNameEdit", "uploadButton", "responseText", "browseButton",
                               "portCombo"};
        // Walks the focus chain and skips hidden, no-focus or unnamed widgets, such as the combo's
        // inner parts. The hidden command box and Send therefore do not appear in the order.
        QWidget* widget = control<QWidget>("fileNameEdit");
        for (const char* name : order) {
            QCOMPARE(widget->objectName(), QString::fromLatin1(name));
            widget = widget->nextInFocusChain();
            while (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus ||
                   widget->objectName().isEmpty()) {
                widget = widget->nextInFocusChain();
            }
        }
    }

    void tickTimerIsPrecise() {
        openWindow();
        QCOMPARE(m_window->tickTimer().timerType(), Qt::PreciseTimer);
    }

    // Tab goes round the five controls and wraps to the file name. The unchanged response shows
    // that Tab in the response box moves focus and inserts nothing.
    void tabGoesRoundEveryControlAndAnUploadGivesTheFocusBack() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        startBoard();
        openWindow();
        activateWindow();
        control<QLineEdit>("fileNameEdit")->setFocus();
        for (const char* name :
             {"uploadButton", "responseText", "browseButton", "portCombo", "fileNameEdit"}) {
            pressTab();
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
        }
        QCOMPARE(response(), QStringLiteral("Response...\n"));

        const QString path = firmwareFile();
        typeFileName(path);
        pickPort(QStringLiteral("COM4"));
        m_prompts->expect(Kind::Question, question(path));
        m_prompts->expect(Kind::Information, kSuccess);
        auto* upload = control<QPushButton>("uploadButton");
        upload->setFocus();
        // Space on the focused button starts the upload. One 'l' in the board's log shows the
        // sequence ran through once.
        QTest::keyClick(upload, Qt::Key_Space);
        QCOMPARE(m_board->count('l'), 1);
        // After the boxes close, focus is back on Upload, so a typed "x" goes to the button and
        // never reaches the response box.
        QCOMPARE(QApplication::focusWidget(), upload);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        QVERIFY(!response().contains(QLatin1Char('x')));
    }

    // An empty file name is refused before the port is checked, and a missing port is refused
    // next. No port is taken in either case, so the inputs stay free while each warning is open.
    void inputsStayFreeWhileNoPortIsHeld() {
        openWindow();
        m_prompts->expect(Kind::Warning, QStringLiteral("The firmware file cannot be opened"), true,
                          [this] { expectInputsFree(); });
        clickUpload();
        typeFileName(firmwareFile());
        m_prompts->expect(Kind::Warning, QStringLiteral("Select a Comm port to be used"), true,
                          [this] { expectInputsFree(); });
        clickUpload();
        expectIdle();
    }

    // The label's height divided by its line spacing must equal the number of newlines plus one.
    // kNoBoard has 2 lines and the question has 4, so any wrapped line would raise the count.
    void messageBoxesKeepEachLineWhole() {
        const QString longQuestion = question(QStringLiteral("/home/installer/firmware/kelo.hex"));
        for (const QString& text : {kNoBoard, kSuccess, longQuestion}) {
            const auto box = makeMessageBox(nullptr, QMessageBox::Warning, text, QMessageBox::Ok);
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box.get()));
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label != nullptr);
            const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
            QCOMPARE(label->height() / label->fontMetrics().lineSpacing(), lines);
        }
    }

    // Only COM3 is listed. COM17 is above 16 and COM5 names a path that does not exist. The item's
    // data holds the number 3 and its tooltip the device path, and no port is preselected.
    void listsOpenablePortsUpToCom16() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        platform::testing::PtyPair com3;
        platform::testing::PtyPair com17;
        platform::PortRegistry setup;
        setup.assign(3, com3.slavePath());
        setup.assign(17, com17.slavePath());
        setup.assign(5, m_home->root() + "/unplugged");
        openWindow();
        auto* combo = control<QComboBox>("portCombo");
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QStringLiteral("COM3"));
        QCOMPARE(combo->itemData(0).toInt(), 3);
        QVERIFY(combo->itemData(0, Qt::ToolTipRole)
                    .toString()
                    .contains(QString::fromStdString(com3.slavePath())));
        QCOMPARE(combo->currentIndex(), -1);
    }

    void uploadsByClickingWithYes() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        startBoard();
        openWindow();
        const QString path = firmwareFile();
        typeFileName(path);
        pickPort(QStringLiteral("COM4"));
        // While the question is open, the port is held and the board has answered. The response is
        // replaced by the device and signature lines, with no trailing newline.
        m_prompts->expect(Kind::Question, question(path), true, [this] {
            expectBusy();
            QCOMPARE(response(), QStringLiteral("Device: KELOINT\nSig: 06:94:1E"));
        });
        m_prompts->expect(Kind::Information, kSuccess, true, [this] {
            // The port is closed before the success box: Upload is back, the pointer
            // and the inputs too.
            QVERIFY(control<QPushButton>("uploadButton")->isEnabled());
            QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
            expectInputsFree();
        });
        clickUpload();

        // After Yes, the identity text is replaced by one line per step, each ending in "OK\n".
        QCOMPARE(response(), QStringLiteral("Erasing device...OK\nProgramming...OK\nVerifying..."
                                            "OK\nSetting lock bits...OK\n"));
        const auto flash = m_board->flash();
        QVERIFY(std::equal(m_firmware.begin(), m_firmware.begin() + 14336, flash.begin()));
        QCOMPARE(m_board->lockByte(), std::uint8_t{0xCC});
        expectIdle();

        // The bar: blue from the left over 99.1 % of the box after the last page.
        auto* bar = control<ProgressBox>("progressBox");
        // QCOMPARE on doubles is fuzzy but still needs the same value, about 99.107, that the
        // window derives from the same two sizes.
        QCOMPARE(bar->percent(), 14208.0 / 14336 * 100);
        // A pixel two in from the content's left edge is pure blue, and the rightmost content
        // pixel is not, so the fill stops short of the full width.
        const QImage picture = bar->grab().toImage();
        QCOMPARE(picture.pixelColor(bar->contentsRect().left() + 2, picture.height() / 2),
                 QColor(0, 0, 255));
        QVERIFY(picture.pixelColor(bar->contentsRect().right(), picture.height() / 2) !=
                QColor(0, 0, 255));
    }

    // A KELOPWR board makes the question name "Power". Answering No leaves the identity lines,
    // shows no further box and sends nothing after "S" and "s".
    void answeringNoEndsQuietly() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        bootsim::BootSimOptions options;
        options.board = "KELOPWR";
        startBoard(options);
        openWindow();
        const QString path = firmwareFile();
        typeFileName(path);
        pickPort(QStringLiteral("COM4"));
        m_prompts->expect(Kind::Question, question(path, "Power"), false);
        clickUpload();
        QCOMPARE(response(), QStringLiteral("Device: KELOPWR\nSig: 06:94:1E"));
        QCOMPARE(m_board->commandLog(), std::string("Ss"));
        expectIdle();
    }

    // A line with nobody behind it never replies, so the response stays at "Device: ". The wait
    // runs out after 20 ticks of 100 ms, about two seconds, and the port is still held while the
    // warning is open.
    void noBoardAnswersOnThePort() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        platform::testing::PtyPair silent;  // a line with nobody at the other end
        platform::PortRegistry(std::string()).assign(6, silent.slavePath());
        openWindow();
        typeFileName(firmwareFile());
        pickPort(QStringLiteral("COM6"));
        m_prompts->expect(Kind::Warning, kNoBoard, true, [this] {
            QCOMPARE(response(), QStringLiteral("Device: "));
            expectBusy();  // the port closes once the box is dismissed
        });
        clickUpload();  // ends by the tick timer's 20 ticks
        expectIdle();
        // The silent end reads exactly one 'S' within 1000 ms, so nothing else was written to the
        // line.
        QCOMPARE(silent.receive(1, 1000), std::vector<std::uint8_t>{'S'});
    }

    // The simulator spoils flash offset 2. The sequence stops at verifying, with no OK after it
    // and no lock step.
    void verifyFailureIsShown() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        bootsim::BootSimOptions options;
        options.faults.badFlashOffset = 2;
        startBoard(options);
        openWindow();
        const QString path = firmwareFile();
        typeFileName(path);
        pickPort(QStringLiteral("COM4"));
        m_prompts->expect(Kind::Question, question(path));
        // Offset 2 is the low byte of the word at 2; it reads back with bit 0 flipped.
        const auto hex = [](unsigned value) { return QString::fromStdString(hexByte(value)); };
        // The expected text is built from the image's bytes at 2 and 3, so it follows whatever
        // sampleFirmware holds.
        const QString expected = QStringLiteral("Verify fail at 2\nFound ") + hex(m_firmware[3]) +
                                 hex(m_firmware[2] ^ 0x01u) + QStringLiteral(" expect ") +
                                 hex(m_firmware[2]) + hex(m_firmware[3]);
        m_prompts->expect(Kind::Warning, expected);
        clickUpload();
        QCOMPARE(response(), QStringLiteral("Erasing device...OK\nProgramming...OK\nVerifying..."));
        expectIdle();
    }

    // The queued close runs once events are processed after Yes, which happens during the upload's
    // wait. The window ends hidden with the port released.
    void closingDuringAnUploadEndsItFirst() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        startBoard();
        openWindow();
        const QString path = firmwareFile();
        typeFileName(path);
        pickPort(QStringLiteral("COM4"));
        m_prompts->expect(Kind::Question, question(path), true, [this] {
            // The user closes the window while the board is being talked to.
            QTimer::singleShot(0, m_window.get(), &QWidget::close);
        });
        clickUpload();
        QVERIFY(!m_window->isVisible());
        QVERIFY(!m_window->portInUse());
        // The close came during the wait for "P"; nothing was sent after it. The
        // board's thread may still be taking the "P" off the line.
        QTRY_COMPARE(m_board->commandLog(), std::string("SsP"));
    }

    // The list built at start shows only COM3. Ports added later appear only when the popup opens
    // and the list is refilled, and the current choice survives the refill.
    void portListFollowsTheHardwareWhenItDropsDown() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        platform::testing::PtyPair com3;
        platform::PortRegistry setup;
        setup.assign(3, com3.slavePath());
        openWindow();
        pickPort(QStringLiteral("COM3"));

        // Plugged in after start: an adapter, a misconfigured entry that names a
        // plain file, and (for an ordinary user) a device this user may not open.
        platform::testing::PtyPair com5, com8;
        setup.assign(5, com5.slavePath());
        const std::string plainFile = m_home->root() + "/notes.txt";
        testing::writeTextFile(plainFile, "not a port");
        setup.assign(7, plainFile);
        const bool ordinaryUser = ::geteuid() != 0;
        if (ordinaryUser) {
            // Mode 0060 leaves the owner no access. Only for a non-root user does this make the
            // open fail, so COM8 is registered only then.
            QCOMPARE(::chmod(com8.slavePath().c_str(), 0060), 0);
            setup.assign(8, com8.slavePath());
        }
        auto* combo = control<QComboBox>("portCombo");
        QCOMPARE(combo->count(), 1);
        combo->showPopup();
        combo->hidePopup();
        QStringList names;
        for (int i = 0; i < combo->count(); ++i) {
            names << combo->itemText(i);
        }
        QStringList expected{QStringLiteral("COM3"), QStringLiteral("COM5"),
                             QStringLiteral("COM7")};
        if (ordinaryUser) {
            expected << QStringLiteral("COM8");
        }
        // A path that exists but cannot be opened, such as a plain file or a forbidden device, is
        // still listed, with the reason at the end of its tooltip.
        QCOMPARE(names, expected);
        QCOMPARE(combo->currentText(), QStringLiteral("COM3"));  // still chosen
        const auto tip = [combo](const char* name) {
            return combo->itemData(combo->findText(QLatin1String(name)), Qt::ToolTipRole)
                .toString();
        };
        QVERIFY(tip("COM5").contains(QString::fromStdString(com5.slavePath())));
        QVERIFY2(
            tip("COM7").endsWith(QStringLiteral("\nCOM7 cannot be opened: not a serial device")),
            qPrintable(tip("COM7")));
        if (ordinaryUser) {
            QVERIFY2(tip("COM8").contains(QStringLiteral("\nCOM8: permission denied. ")),
                     qPrintable(tip("COM8")));
        }
    }

    // The reason a port cannot be opened follows the usual message in its box.
    // Permissions and exclusive mode bind ordinary users only: scripts/test.sh
    // runs these tests once more as one.
    void aPortThatCannotBeOpenedIsExplainedInTheBox() {
        // Four lines fail in different ways. One is held by a program with a lock, one in
        // exclusive mode, one is made unreadable and one is released after the list is built. Root
        // can open the exclusive and forbidden lines, so for root those cases expect no cause.
        KELO_NEEDS_PSEUDO_TERMINAL();
        const bool ordinaryUser = ::geteuid() != 0;
        platform::testing::PtyPair locked, exclusive, forbidden, unplugged;
        platform::PortRegistry setup(std::string{});
        setup.assign(6, locked.slavePath());
        setup.assign(7, exclusive.slavePath());
        setup.assign(8, forbidden.slavePath());
        setup.assign(9, unplugged.slavePath());
        // Each holder keeps its line open for this test's lifetime. holding() confirms this before
        // the window tries the ports.
        platform::testing::OtherProgram lockHolder(locked.slavePath(), true, false);
        platform::testing::OtherProgram exclusiveHolder(exclusive.slavePath(), false, true);
        QVERIFY(lockHolder.holding() && exclusiveHolder.holding());
        if (ordinaryUser) {
            QCOMPARE(::chmod(forbidden.slavePath().c_str(), 0060), 0);
        }
        openWindow();
        typeFileName(firmwareFile());
        // Unplugged after the list was made: the entry stays, the number is gone.
        setup.release(9);

        // The in-use causes name the holder by the command name that ownCommandName returns, and
        // by the holder's process id.
        const QString program = QString::fromStdString(platform::testing::ownCommandName());
        const auto path = [](const platform::testing::PtyPair& line) {
            return QString::fromStdString(line.slavePath());
        };
        const struct {
            const char* port;
            QString cause;  // empty: the port opens, only the board is silent
        } cases[] = {
            {"COM6", QStringLiteral("COM6 (%1) is in use by another program (%2, process %3)")
                         .arg(path(locked), program)
                         .arg(lockHolder.pid())},
            {"COM7", ordinaryUser ? QStringLiteral("COM7 (%1) is in use by another program "
                                                   "(%2, process %3)")
                                        .arg(path(exclusive), program)
                                        .arg(exclusiveHolder.pid())
                                  : QString()},
            {"COM8", ordinaryUser ? QStringLiteral("COM8 (%1): permission denied. Ask the "
                                                   "administrator for access to %1.")
                                        .arg(path(forbidden))
                                  : QString()},
            {"COM9", ordinaryUser
                         ? QStringLiteral("COM9 names no serial port present now (present: COM6, "
                                          "COM7)")
                         : QStringLiteral("COM9 names no serial port present now "
                                          "(present: COM6, COM7, COM8)")},
        };
        // The cases run in rising port order because pickPort moves only down. Each upload ends in
        // kNoBoard, with "\n" and the cause added when there is one, and leaves the window idle
        // for the next case.
        for (const auto& c : cases) {
            pickPort(QLatin1String(c.port));
            m_prompts->expect(Kind::Warning,
                              c.cause.isEmpty() ? kNoBoard : kNoBoard + "\n" + c.cause);
            clickUpload();
            expectIdle();
        }
    }

    // Closing while the board is being programmed asks first, with what a stop
    // would cost; No lets the upload run on to its end.
    void closingWhileProgrammingAsksAndNoLetsItRunOn() {
        // The close comes after three pages. The close question is matched by prefix because the
        // page it names depends on timing. No lets the upload finish, so the success box appears
        // and the whole image reaches flash.
        KELO_NEEDS_PSEUDO_TERMINAL();
        startBoard();
        openWindow();
        const QString path = firmwareFile();
        typeFileName(path);
        pickPort(QStringLiteral("COM4"));
        m_prompts->expect(Kind::Question, question(path));
        m_prompts->expect(Kind::Question,
                          QStringLiteral("The upload is running. If it is stopped now, while "
                                         "programming, at page *"),
                          false);
        m_prompts->expect(Kind::Information, kSuccess);
        closeWhenPagesWritten(3);
        clickUpload();
        QVERIFY(m_window->isVisible());
        const auto flash = m_board->flash();
        QVERIFY(std::equal(m_firmware.begin(), m_firmware.begin() + 14336, flash.begin()));
        expectIdle();
    }

    // Yes ends the upload mid-programming. The window closes without a success box, the port is
    // freed, and at least the three pages that triggered the close were written.
    void closingWhileProgrammingAndYesStopsTheUpload() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        startBoard();
        openWindow();
        const QString path = firmwareFile();
        typeFileName(path);
        pickPort(QStringLiteral("COM4"));
        m_prompts->expect(Kind::Question, question(path));
        m_prompts->expect(Kind::Question,
                          QStringLiteral("The upload is running. If it is stopped now, while "
                                         "programming, at page *"),
                          true);
        closeWhenPagesWritten(3);
        clickUpload();
        QVERIFY(!m_window->isVisible());
        QVERIFY(!m_window->portInUse());
        // Programming ended where it was: no leaving of programming mode, no read-back.
        const std::string log = m_board->commandLog();
        QVERIFY(log.find('L') == std::string::npos);
        QVERIFY(m_board->count('m') >= 3);
    }

    // Cancel keeps the typed name and a pick replaces it. Both first dialogs open in the current
    // directory, because "typed.hex" is relative. Once the named folder is gone, the third dialog
    // opens in the folder of the last pick.
    void browseFillsTheFileNameOrKeepsIt() {
        openWindow();
        const QString firmware = QString::fromStdString(m_home->root()) + "/firmware";
        QVERIFY(QDir().mkpath(firmware));
        auto* browse = control<QPushButton>("browseButton");
        auto* fileName = control<QLineEdit>("fileNameEdit");
        typeFileName(QStringLiteral("typed.hex"));
        m_prompts->expect(Kind::OpenFile, QString());  // cancelled
        QTest::mouseClick(browse, Qt::LeftButton);
        QCOMPARE(fileName->text(), QStringLiteral("typed.hex"));

        m_prompts->expect(Kind::OpenFile, firmware + "/new.hex");
        QTest::mouseClick(browse, Qt::LeftButton);
        QCOMPARE(fileName->text(), firmware + "/new.hex");

        // The named file's folder is gone: the folder of the last pick.
        fileName->setText(QStringLiteral("/no/such/folder/old.hex"));
        m_prompts->expect(Kind::OpenFile, QString());
        QTest::mouseClick(browse, Qt::LeftButton);
        const QString dialog = QStringLiteral("*.hex|Select firmware file|");
        QCOMPARE(m_prompts->dialogs,
                 (QStringList{dialog + QDir::currentPath(), dialog + QDir::currentPath(),
                              dialog + firmware}));
    }

    // Where the dialog opens: the named file's folder, the last pick, the
    // program's folder with firmware beside it, home.
    void browseStartFolderFollowsItsOrder() {
        const QString root = QString::fromStdString(m_home->root());
        const QString named = root + "/named", last = root + "/last", home = root + "/home";
        const QString portable = root + "/portable", installed = root + "/usr/bin";
        for (const QString& folder : {named, last, home, portable, installed}) {
            QVERIFY(QDir().mkpath(folder));
        }
        QFile hex(portable + "/INTERFACE.HEX");
        QVERIFY(hex.open(QIODevice::WriteOnly));
        hex.close();
        QFile notes(installed + "/notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();

        struct Case {
            QString fileBox, lastPicked, program, expected;
        };
        const Case cases[] = {
            {named + "/fw.hex", last, portable, named},  // the file need not exist
            {named + "/", last, portable, named},
            {root + "/gone/fw.hex", last, portable, last},
            {QString(), last, portable, last},
            {QString(), root + "/gone", portable, portable},
            {QStringLiteral("   "), QString(), portable, portable},
            {QString(), QString(), installed, home},  // no firmware in /usr/bin
            {QString(), QString(), QString(), home},
        };
        for (const Case& c : cases) {
            QCOMPARE(browseStartFolder(c.fileBox, c.lastPicked, c.program, home), c.expected);
        }
    }

    // Send needs a chosen port just as Upload does. With COM4 and "S", the board's reply replaces
    // the response.
    void sendWaitsOutsideAnUploadOnly() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        startBoard();
        openWindow();
        auto* send = control<QPushButton>("sendButton");
        m_prompts->expect(Kind::Warning, QStringLiteral("Select a Comm port to be used"));
        send->click();
        pickPort(QStringLiteral("COM4"));
        control<QLineEdit>("commandEdit")->setText(QStringLiteral("S"));
        send->click();
        QCOMPARE(response(), QStringLiteral("KELOINT"));

        // While an upload holds the port, Send does nothing.
        typeFileName(firmwareFile());
        // The click made while the question is open sends nothing. The log "SSs" holds only Send's
        // S, then the upload's S and s, and answering No ends the upload there.
        m_prompts->expect(Kind::Question, question(firmwareFile()), false,
                          [send] { send->click(); });
        clickUpload();
        QCOMPARE(m_board->commandLog(), std::string("SSs"));
    }
};

}  // namespace kelofw

// QTEST_MAIN builds the application object and runs each private slot as a test, with init and
// cleanup around it. The generated .moc is included because the test class is declared in this
// source file.
QTEST_MAIN(kelofw::UploaderWindowTest)
#include "UploaderWindow_test.moc"
