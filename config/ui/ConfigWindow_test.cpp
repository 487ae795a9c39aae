// The main window on real widgets (offscreen), against the device simulator on
// a pseudo-terminal. Most tests stop the window's timers and tick the link
// engine themselves, waiting for each answer on the line; the tests about the
// timers let them run and wait with bounded QTRY_ loops. On Windows, where no
// pseudo-terminal can be had, the tests that need the device are skipped.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "ConfigProfile.h"
#include "ConfigWindow.h"
#include "HelpFiles.h"
#include "ModeChoices.h"
#include "PortRegistry.h"
#include "QtUserDialogs.h"
#include "TextFile.h"
#include "testing/NoPseudoTerminal.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempConfigHome.h"
#ifndef _WIN32
#include <unistd.h>

#include "DeviceSimulator.h"
#include "testing/AnsweredTicks.h"
#include "testing/OtherProgram.h"
#include "testing/PtyPair.h"
#include "testing/QueuedBytes.h"
#endif

using configui::ConfigWindow;
using configui::ControlId;
using configui::testing::printable;
using configui::testing::ScriptedDialogs;
namespace fs = std::filesystem;

namespace {

// The COM number the simulator registers itself under in startDevice; connectToDevice types the
// same number into the COM field, and the tooltip test looks for "COM" followed by it.
constexpr int kDeviceCom = 3;

// Reads in binary mode so the CRLF endings the window writes reach the comparisons unchanged; a
// file that cannot be opened yields an empty string, because the stream fails and the iterator
// range is empty.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits on CRLF only, so a lone "\n" stays inside a line, and any text after the last CRLF is
// dropped. For example, "a\r\nb\r\n" gives {"a","b"} and "a\r\nb" gives {"a"}, which is why the
// event-save test checks the file's ending on its own.
std::vector<std::string> fileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each search starts just past the previous two-byte separator; a CRLF at position 0 yields an
    // empty first line.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    return lines;
}

}  // namespace

// Each slot gets a fresh temporary config home and a fresh set of scripted dialogs from init().
// cleanup() destroys the window before it reads the script's problems, so any question the window
// asks while closing is still checked against the script. Tests that drive the link by hand open
// the window with its timers stopped and call tick() or the engine's tick methods themselves.
class ConfigWindowTest : public QObject {
    Q_OBJECT

private:
    // Destroys any earlier window by replacing it, and gives the new one the scripted dialogs.
    // With manualTicks the link and connect timers are stopped right after construction, so the
    // engine moves only when a test calls onLinkTick or onConnectTick. Pass false only for the
    // tests that are about the timers.
    ConfigWindow& openWindow(bool manualTicks = true) {
        m_window = std::make_unique<ConfigWindow>(m_dialogs.get());
        if (manualTicks) {
            m_window->linkTimer().stop();
            m_window->connectTimer().stop();
        }
        m_window->show();
        return *m_window;
    }

    // Destroying the window runs its shutdown, which may show a message and writes the profile.
    // timersStopBeforeTheExitMessage and profileKeepsTheComPortBetweenRuns rely on this step.
    void closeWindow() { m_window.reset(); }

    // Registers the simulator under kDeviceCom, so typing that number into the COM field makes the
    // window open the simulator's line.
    void startDevice() {
        devicesim::DeviceSimulator::Options options;
        // The window writes a frame byte by byte; on a busy machine the test
        // thread may stall a few milliseconds between two bytes, which a short
        // gap would take for the end of a fragment. Frames are answered at
        // once whatever the gap, so a generous one costs nothing.
        options.gapMilliseconds = 50;
        m_device = std::make_unique<devicesim::DeviceSimulator>(options);
        // QVERIFY inside a helper returns only from the helper, so callers carry on past a failed
        // start; cleanup then reports the failure.
        QVERIFY2(m_device->ok(), m_device->error().c_str());
        QVERIFY(m_device->registerAs(kDeviceCom));
    }

    // Looks a control up by id and casts it to the widget class the caller needs. qFatal stops the
    // whole run, so a wrong class never surfaces later as a null pointer in the middle of a test.
    template <typename Widget>
    Widget* control(ControlId id) {
        auto* widget = qobject_cast<Widget*>(m_window->control(id));
        if (!widget) {
            qFatal("control %d is missing or of another kind", static_cast<int>(id));
        }
        return widget;
    }

    // A real mouse click, so the button's clicked signal fires as it would for a user; a disabled
    // button ignores the click.
    void click(ControlId id) { QTest::mouseClick(control<QAbstractButton>(id), Qt::LeftButton); }

    // Replaces the field's text as a user would: select all, then type.
    void type(ControlId id, const QString& text) {
        auto* edit = control<QLineEdit>(id);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Converts the window's std::string text accessor so it compares directly with QString
    // literals.
    QString textOf(ControlId id) { return QString::fromStdString(m_window->text(id)); }

    // One link-timer tick; when it sent a request, waits for the device's
    // answer to be on the line instead of waiting out the timer's 240 ms.
    void tick() {
        QVERIFY(devicelink::testing::tickAndWaitForAnswer(m_window->engine(), *m_device));
    }

    // Ticks until every queued request has been answered.
    void drainQueue() {
        devicelink::LinkEngine& engine = m_window->engine();
        // Ticks while requests are queued or a reply is still awaited. The bound of 2000 keeps a
        // stuck link from hanging the run; the final comparison then reports the leftover
        // requests. The loop stops early once a tick has failed, because that QVERIFY returned
        // only from tick().
        for (int i = 0; i < 2000 && (engine.commands().count() > 0 || engine.replyWait() > 0);
             ++i) {
            tick();
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QCOMPARE(engine.commands().count(), 0);
    }

    // Types the device's COM number, presses Connect and lets the connect
    // timer open the port.
    void connectToDevice() {
        // Leaves the port open and the connect sequence queued but unsent; callers drain the queue
        // when they need the answers.
        type(ControlId::CommPort, QString::number(kDeviceCom));
        click(ControlId::ConnectButton);
        // The connect timer is stopped in manual mode, so this one tick by hand makes the open
        // attempt; the two checks after it prove the simulator's line opened on that first try.
        m_window->engine().onConnectTick();
        QVERIFY(m_window->engine().portOpen());
        QCOMPARE(textOf(ControlId::ConnectButton), QString("Close"));
    }

    // Scans newest first, so a code sent both while connecting and by a later Write yields the
    // later request. Element 2 holds the request code, and the tests read each payload from
    // element 3 onwards.
    std::optional<devicesim::Request> lastRequestWithCode(int code) {
        const auto requests = m_device->receivedRequests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if ((*it)[2] == code) {
                return *it;
            }
        }
        return std::nullopt;
    }

    // The temporary config home is created per test in init() and reset last in cleanup, after the
    // script's problems have been copied out.
    std::unique_ptr<platform::testing::TempConfigHome> m_home;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<devicesim::DeviceSimulator> m_device;
    std::unique_ptr<ConfigWindow> m_window;
    // Remembered once in initTestCase and restored in every cleanup, because the help tests change
    // the process's working folder.
    fs::path m_startFolder;

private slots:
    void initTestCase() {
        // Qt's test mode points QStandardPaths at test-only locations, so the profile the window
        // writes never lands in the user's real configuration.
        QStandardPaths::setTestModeEnabled(true);
        m_startFolder = fs::current_path();
    }

    void init() {
        m_home = std::make_unique<platform::testing::TempConfigHome>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }

    void cleanup() {
        closeWindow();
        m_device.reset();
        fs::current_path(m_startFolder);
        // Copied out before the config home is removed; each mismatch is printed as a warning, so
        // all of them reach the log before the single verify fails.
        const std::vector<std::string> problems = m_dialogs->problems();
        m_home.reset();
        for (const std::string& problem : problems) {
            qWarning("%s", problem.c_str());
        }
        QVERIFY2(problems.empty(), "the window's questions went against the test's script");
    }

    // Each row gives a control's widget class, the caption a button or label must show, and the
    // title of its direct parent group box. A null group means the parent is not a QGroupBox, and
    // that is compared as an empty title; captions of fields, combos and bars are not checked.
    void templateHasEveryControlWithItsCaption() {
        openWindow();
        QCOMPARE(m_window->windowTitle(), QString("Kelo Configuration 1v3"));
        QVERIFY(!m_window->windowIcon().isNull());
        struct Expected {
            ControlId id;
            const char* className;
            const char* caption;
            const char* group;
        };
        const Expected expected[] = {
            {ControlId::Retrig, "QLineEdit", "", "TIMERS"},
            {ControlId::BackStop, "QLineEdit", "", "TIMERS"},
            {ControlId::Run, "QLineEdit", "", "TIMERS"},
            {ControlId::RemoteCombo, "QComboBox", "", "REMOTE"},
            {ControlId::MonitorButton, "QPushButton", "Monitor", "REMOTE"},
            {ControlId::CommPort, "QLineEdit", "", "USB"},
            {ControlId::ConnectButton, "QPushButton", "Connect", "USB"},
            {ControlId::BattOk, "configui::StatusIndicator", "BattOk", "STATUS"},
            {ControlId::MainsOk, "configui::StatusIndicator", "MainsOk", "STATUS"},
            {ControlId::Ready, "configui::StatusIndicator", "Ready", "STATUS"},
            {ControlId::Heat, "configui::StatusIndicator", "Heat", "STATUS"},
            {ControlId::HtError, "configui::StatusIndicator", "HtError", "STATUS"},
            {ControlId::LowOk, "configui::StatusIndicator", "LowOk", "STATUS"},
            {ControlId::FluidOk, "configui::StatusIndicator", "FluidOk", "STATUS"},
            {ControlId::SysOk, "configui::StatusIndicator", "SysOk", "STATUS"},
            {ControlId::StatusLine, "QLabel", "STATUS: Link is stopped", "STATUS"},
            {ControlId::WriteButton, "QPushButton", "Write", "UPLOAD/DOWNLOAD"},
            {ControlId::ReadButton, "QPushButton", "Read", "UPLOAD/DOWNLOAD"},
            {ControlId::TransferProgress, "QProgressBar", "", "UPLOAD/DOWNLOAD"},
            {ControlId::GetAllButton, "QPushButton", "Get All", "EVENTS"},
            {ControlId::ClearButton, "QPushButton", "Clear", "EVENTS"},
            {ControlId::SaveButton, "QPushButton", "Save", "EVENTS"},
            {ControlId::EventList, "QListWidget", "", "EVENTS"},
            {ControlId::VoltageApplied, "QCheckBox", "Voltage Applied", "INPUT POLARITY"},
            {ControlId::PowerSaveOn, "QCheckBox", "Power Save On", "POWER SAVE"},
            {ControlId::SetDateButton, "QPushButton", "Set Date", "DATE/SERVICE TIMER"},
            {ControlId::SetServiceButton, "QPushButton", "Set Service", "DATE/SERVICE TIMER"},
            {ControlId::ClockText, "QLabel", "Local Time", "DATE/SERVICE TIMER"},
            {ControlId::ServiceText, "QLabel", "Next due ", "DATE/SERVICE TIMER"},
            {ControlId::Address, "QLineEdit", "", "MACHINE ID"},
            {ControlId::MachineName, "QLineEdit", "", "MACHINE ID"},
            {ControlId::AuxOutMode, "QComboBox", "", "AUX OUT"},
            {ControlId::AuxOutNormallyClosed, "QCheckBox", "N/C", "AUX OUT"},
            {ControlId::AuxOutLatching, "QCheckBox", "Latching", "AUX OUT"},
            {ControlId::AuxInMode, "QComboBox", "", "AUX IN"},
            {ControlId::FaultSuppressOn, "QCheckBox", "On", "FAULT SUPPRESS"},
            {ControlId::MainFaultMode, "QComboBox", "", "MAIN FAULT"},
            {ControlId::MainFaultNormallyClosed, "QCheckBox", "N/C", "MAIN FAULT"},
            {ControlId::MainFaultLatching, "QCheckBox", "Latching", "MAIN FAULT"},
            {ControlId::TrigRelayMode, "QComboBox", "", "TRIG RELAY"},
            {ControlId::TrigRelayNormallyClosed, "QCheckBox", "N/C", "TRIG RELAY"},
            {ControlId::TrigRelayLatching, "QCheckBox", "Latching", "TRIG RELAY"},
            {ControlId::FanMode, "QComboBox", "", "FAN CONTROL"},
            {ControlId::FluidCal, "QCheckBox", "Fluid Cal", nullptr},
            {ControlId::FluidCalProgress, "QProgressBar", "", nullptr},
            {ControlId::SaveAllButton, "QPushButton", "Save All", nullptr},
            {ControlId::HelpButton, "QPushButton", "Help", nullptr},
            {ControlId::SetDefaultsButton, "QPushButton", "Set Defaults", nullptr},
            {ControlId::Exit, "QPushButton", "Exit", nullptr},
        };
        for (const Expected& e : expected) {
            QWidget* widget = m_window->control(e.id);
            const QByteArray where = QByteArray::number(static_cast<int>(e.id));
            QVERIFY2(widget, where);
            // QCOMPARE on two const char* compares the strings, not the pointers, so the class
            // name must match exactly, including any namespace.
            QCOMPARE(widget->metaObject()->className(), e.className);
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                QCOMPARE(button->text(), QString(e.caption));
            } else if (auto* label = qobject_cast<QLabel*>(widget)) {
                QCOMPARE(label->text(), QString(e.caption));
            }
            // Only the direct parent counts, so a control placed inside another widget within a
            // group would fail this check.
            auto* group = qobject_cast<QGroupBox*>(widget->parentWidget());
            QCOMPARE(group ? group->title() : QString(), QString(e.group ? e.group : ""));
        }
        // Exit being the default button is what makes Return in a line field ask "Confirm Exit" in
        // exitAsksOnTheButtonEnterAndEscape.
        QVERIFY(!control<QPushButton>(ControlId::MonitorButton)->isEnabled());
        QVERIFY(control<QPushButton>(ControlId::Exit)->isDefault());
    }

    void comboListsKeepTheirOrder() {
        openWindow();
        // The marker "not editable" is added first and removed again only when the combo is
        // editable. An expected list without the marker therefore also asserts that the combo is
        // editable.
        auto items = [this](ControlId id) {
            QStringList list;
            auto* combo = control<QComboBox>(id);
            list << (combo->isEditable() ? "" : "not editable");
            list.removeAll("");
            for (int i = 0; i < combo->count(); ++i) {
                list << combo->itemText(i);
            }
            return list;
        };
        QCOMPARE(items(ControlId::AuxOutMode), QStringList({"MainsOk", "BackStop"}));
        QCOMPARE(items(ControlId::AuxInMode), QStringList({"Panic", "SAI"}));
        QCOMPARE(items(ControlId::MainFaultMode), QStringList({"No AC", "All Faults"}));
        QCOMPARE(items(ControlId::TrigRelayMode), QStringList({"Smoke Active", "BackStop"}));
        QCOMPARE(items(ControlId::FanMode),
                 QStringList({"Slow", "Fast With Set", "Always Fast", "Fast With Unset"}));
        // The remote list starts empty but still editable.
        QCOMPARE(items(ControlId::RemoteCombo), QStringList());
        // The lists programs without the template show.
        for (ControlId id : {ControlId::AuxOutMode, ControlId::AuxInMode, ControlId::MainFaultMode,
                             ControlId::TrigRelayMode, ControlId::FanMode}) {
            QStringList shared;
            // modeChoices is the shared source of each list; the combo must hold the same items in
            // the same order.
            for (const std::string& item : configui::modeChoices(id)) {
                shared << QString::fromStdString(item);
            }
            QCOMPARE(items(id), shared);
        }
        // The starting selections are not the first items: "Fast With Set" is index 1 of the fan
        // list and "SAI" is index 1 of the aux-in list.
        QCOMPARE(control<QComboBox>(ControlId::FanMode)->currentText(), QString("Fast With Set"));
        QCOMPARE(control<QComboBox>(ControlId::AuxInMode)->currentText(), QString("SAI"));
    }

    void tabOrderBeginsWithExitAndTheFourNumberFields() {
        openWindow();
        // Focus is only assigned once the window is active, even on the offscreen platform, so the
        // test waits for activation before reading focusWidget.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QCOMPARE(QApplication::focusWidget(), m_window->control(ControlId::Exit));
        const ControlId order[] = {ControlId::Exit, ControlId::Address, ControlId::Retrig,
                                   ControlId::BackStop, ControlId::Run};
        QWidget* widget = m_window->control(ControlId::Exit);
        // Starts from the second entry because Exit was already checked as the focus widget.
        // Widgets with NoFocus, such as labels and group boxes, are skipped, as Tab would skip
        // them.
        for (std::size_t i = 1; i < std::size(order); ++i) {
            widget = widget->nextInFocusChain();
            while (widget->focusPolicy() == Qt::NoFocus) {
                widget = widget->nextInFocusChain();
            }
            QCOMPARE(widget, m_window->control(order[i]));
        }
    }

    void fieldsHaveNamesForAssistiveTools() {
        openWindow();
        // Returns the text of the first label whose buddy is the control, or an empty string when
        // no label names it.
        auto buddyText = [this](ControlId id) {
            for (QLabel* label : m_window->findChildren<QLabel*>()) {
                if (label->buddy() == m_window->control(id)) {
                    return label->text();
                }
            }
            return QString();
        };
        QCOMPARE(buddyText(ControlId::Retrig), QString("Retrig (s)"));
        QCOMPARE(buddyText(ControlId::BackStop), QString("Bk'Stop(m)"));
        QCOMPARE(buddyText(ControlId::Run), QString("Run (s)"));
        QCOMPARE(buddyText(ControlId::Address), QString("Address"));
        QCOMPARE(buddyText(ControlId::FluidCalProgress), QString("Fluid cal Progress"));
        // These controls have no buddy label, so each must carry an accessible name of its own.
        for (ControlId unlabelled :
             {ControlId::CommPort, ControlId::MachineName, ControlId::EventList,
              ControlId::AuxOutMode, ControlId::FanMode, ControlId::TransferProgress}) {
            QVERIFY(!m_window->control(unlabelled)->accessibleName().isEmpty());
        }
    }

    // A user's click leaves an indicator unchanged in both states: unchecked stays unchecked and
    // checked stays checked, and only setChecked from the program changes one. Heat and BattOk
    // both stay checked, so the indicators do not share exclusive behaviour.
    void statusIndicatorsIgnoreClicks() {
        openWindow();
        auto* battOk = control<QRadioButton>(ControlId::BattOk);
        QTest::mouseClick(battOk, Qt::LeftButton);
        QVERIFY(!battOk->isChecked());
        m_window->setChecked(ControlId::BattOk, true);
        m_window->setChecked(ControlId::Heat, true);
        QTest::mouseClick(battOk, Qt::LeftButton);
        QVERIFY(battOk->isChecked());
        QVERIFY(control<QRadioButton>(ControlId::Heat)->isChecked());  // not exclusive
    }

    void resizingKeepsControlsInPlace() {
        openWindow();
        QWidget* exit = m_window->control(ControlId::Exit);
        // Both position and size must survive a resize, so the window keeps a fixed placement
        // rather than a stretching layout.
        const QPoint before = exit->mapTo(m_window.get(), QPoint());
        const QSize sizeBefore = exit->size();
        m_window->resize(m_window->width() + 200, m_window->height() + 100);
        QCOMPARE(exit->mapTo(m_window.get(), QPoint()), before);
        QCOMPARE(exit->size(), sizeBefore);
    }

    void aboutBoxIsInTheHelpMenu() {
        openWindow();
        auto* menuBar = m_window->findChild<QMenuBar*>();
        QVERIFY(menuBar);
        QAction* about = nullptr;
        // Searches the submenus of every entry on the menu bar for the About item by its exact
        // text, including the ampersand.
        for (QAction* menu : menuBar->actions()) {
            for (QAction* item : menu->menu()->actions()) {
                if (item->text() == "&About Kelo Configuration...") {
                    about = item;
                }
            }
        }
        QVERIFY(about);
        // The script must expect the about box before the trigger, because the dialog call happens
        // inside trigger().
        m_dialogs->expectAbout();
        about->trigger();
    }

    void connectShowsStatusAndNewestEvents() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        startDevice();
        // withDevice runs the lambda on the simulator's device state and returns what it returns;
        // the log pointer is read before connecting so it matches what the window will fetch.
        const int logPointer = m_device->withDevice([](auto& d) { return d.logPointer(); });
        QVERIFY(logPointer > 0);
        openWindow();
        connectToDevice();
        // Right after the connect tick the line shows "Port Open"; the firmware revision appears
        // only once the queued requests have been answered.
        QCOMPARE(textOf(ControlId::StatusLine), QString("STATUS: Port Open"));
        drainQueue();

        QCOMPARE(textOf(ControlId::StatusLine),
                 QString("STATUS: Link is live  (Firmware Rev = 3v07)"));
        // Status 0xC7: BattOk, MainsOk, Ready, FluidOk and SysOk.
        for (ControlId on : {ControlId::BattOk, ControlId::MainsOk, ControlId::Ready,
                             ControlId::FluidOk, ControlId::SysOk}) {
            QVERIFY(m_window->isChecked(on));
        }
        for (ControlId off : {ControlId::Heat, ControlId::HtError, ControlId::LowOk}) {
            QVERIFY(!m_window->isChecked(off));
        }
        // The name is compared with its two trailing spaces, so the window must keep the padding
        // as received.
        QCOMPARE(textOf(ControlId::MachineName), QString("Kelo Demo Unit  "));

        // The window shows at most 50 main events, and every 6 log units count as one. For
        // example, a pointer of 120 expects 20 events, while 600 gives 100, which is capped to 50.
        // Lines starting with "***" are detail lines and are not counted.
        const int expectedEvents = std::min(50, logPointer / 6);
        int events = 0;
        auto* list = control<QListWidget>(ControlId::EventList);
        for (int i = 0; i < list->count(); ++i) {
            if (!list->item(i)->text().startsWith("***")) {
                ++events;
                QVERIFY2(list->item(i)->text().startsWith("Event = "),
                         qPrintable(list->item(i)->text()));
            }
        }
        QCOMPARE(events, expectedEvents);
    }

    // The columns are the retrig, run and back-stop texts to type, then the one message expected.
    // In the "BackStop and Run" row both values are out of range, but only the back-stop message
    // is expected, so that check runs first. A retrig of 98 is refused only when paired with a run
    // of 59, while 0 passes in every other row.
    void writeRefusesTimersOutOfRange_data() {
        QTest::addColumn<QString>("retrig");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("backStop");
        QTest::addColumn<QString>("message");
        const QString backStop = "BackStop range is\n 2 minutes to 60 minutes";
        const QString run = "Run Timer range is\n 6s to 59s";
        QTest::newRow("BackStop 1") << "0"
                                    << "10"
                                    << "1" << backStop;
        QTest::newRow("BackStop 61") << "0"
                                     << "10"
                                     << "61" << backStop;
        QTest::newRow("Run 5") << "0"
                               << "5"
                               << "15" << run;
        QTest::newRow("Run 60") << "0"
                                << "60"
                                << "15" << run;
        QTest::newRow("BackStop and Run") << "0"
                                          << "3"
                                          << "70" << backStop;
        QTest::newRow("Retrig 251") << "251"
                                    << "10"
                                    << "15"
                                    << "Retrig max is \n 250s";
        QTest::newRow("Retrig 98 with Run 59") << "98"
                                               << "59"
                                               << "15"
                                               << "Retrig minimum is \n99";
    }

    void writeRefusesTimersOutOfRange() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        QFETCH(QString, retrig);
        QFETCH(QString, run);
        QFETCH(QString, backStop);
        QFETCH(QString, message);
        startDevice();
        openWindow();
        connectToDevice();
        type(ControlId::Retrig, retrig);
        type(ControlId::Run, run);
        type(ControlId::BackStop, backStop);
        // Expected before the click, because the box is shown while the click is being handled.
        m_dialogs->expectMessage(message.toStdString());
        click(ControlId::WriteButton);
        // After the refusal the three fields show 0, 10 and 15 again, the values the window
        // started with, instead of the typed ones. Nothing is sent: Tx is not busy and the queue
        // still begins with the connect sequence's code 1.
        QCOMPARE(textOf(ControlId::Retrig), QString("0"));
        QCOMPARE(textOf(ControlId::Run), QString("10"));
        QCOMPARE(textOf(ControlId::BackStop), QString("15"));
        QVERIFY(!m_window->engine().txBusy());
        QCOMPARE(m_window->engine().commands().inRunOrder().front(),
                 1);  // still the connect sequence
    }

    void setDefaultsThenWriteSendsTheFactorySettings() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        startDevice();
        openWindow();
        connectToDevice();
        drainQueue();
        // Change a little of everything, then go back to the defaults.
        click(ControlId::PowerSaveOn);
        click(ControlId::AuxOutNormallyClosed);
        control<QComboBox>(ControlId::FanMode)->setCurrentIndex(3);
        type(ControlId::Run, "30");
        type(ControlId::MachineName, "Depot");
        click(ControlId::SetDefaultsButton);
        QCOMPARE(textOf(ControlId::Run), QString("10"));

        // Write marks Tx busy at once; the requests go out only as the queue is drained.
        click(ControlId::WriteButton);
        QVERIFY(m_window->engine().txBusy());
        drainQueue();

        // Payloads are compared from element 3 on. Code 4 carries the settings, code 8 the timers,
        // and codes 10 and 12 the two eight-character halves of the machine name, here "Insert n"
        // and "ame here".
        const auto settings = lastRequestWithCode(4);
        QVERIFY(settings);
        QCOMPARE(std::vector<int>(settings->begin() + 3, settings->end()),
                 (std::vector<int>{0x00, 0x01, 0x00, 0x00, 0x0F, 0x12, 0x00, 0x00, 0x00}));
        const auto timers = lastRequestWithCode(8);
        QVERIFY(timers);
        QCOMPARE(std::vector<int>(timers->begin() + 3, timers->end()),
                 (std::vector<int>{0x02, 0x00, 0x0F, 0x0A, 0, 0, 0, 0, 0}));
        const auto name1 = lastRequestWithCode(10);
        const auto name2 = lastRequestWithCode(12);
        QVERIFY(name1 && name2);
        QCOMPARE(std::string(name1->begin() + 3, name1->begin() + 11), std::string("Insert n"));
        QCOMPARE(std::string(name2->begin() + 3, name2->begin() + 11), std::string("ame here"));
        // The simulator's stored timers equal the first four bytes of the code 8 payload, so the
        // Write reached the device's state and not only the line.
        QCOMPARE(m_device->withDevice([](auto& d) { return d.timers; }),
                 (std::array<std::uint8_t, 4>{2, 0, 15, 10}));
    }

    // Write and Read hold each other off until the transfer bar has run full:
    // twenty steps of 5, then the flag clears and the bar empties.
    void transferBarRunsFullThenFreesTheOtherButton() {
        // No device is needed: the busy flags are set by hand and the engine is ticked directly.
        // After 20 ticks the bar reads 100 with the flag still set; the 21st tick clears the flag
        // and empties the bar. Write is checked first, then Read.
        openWindow();
        devicelink::LinkEngine& engine = m_window->engine();
        auto* bar = control<QProgressBar>(ControlId::TransferProgress);
        QCOMPARE(bar->value(), 0);
        for (const bool write : {true, false}) {
            write ? engine.setTxBusy(true) : engine.setRxBusy(true);
            for (int step = 1; step <= 20; ++step) {
                engine.onLinkTick();
            }
            QCOMPARE(bar->value(), 100);
            QVERIFY(write ? engine.txBusy() : engine.rxBusy());
            engine.onLinkTick();
            QVERIFY(!engine.txBusy() && !engine.rxBusy());
            QCOMPARE(bar->value(), 0);
        }
        // QProgressBar on its own ignores a value above its maximum. The bar reading 100
        // afterwards shows that setProgress clamps the value before setting it.
        m_window->setProgress(ControlId::TransferProgress, 105);
        QCOMPARE(bar->value(), 100);
    }

    // Connect with Fluid Cal queues 67 requests; two Writes bring that to 87,
    // and a third does not fit. It is refused whole and said so, instead of
    // losing its settings write and still sending its read-backs.
    void aWriteThatDoesNotFitIsRefusedWhole() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        startDevice();
        openWindow();
        click(ControlId::FluidCal);
        connectToDevice();
        // All 67 requests are queued at once by the single connect tick, before any is sent. The
        // two Writes add 20 between them, giving 87.
        QCOMPARE(m_window->engine().commands().count(), 67);
        click(ControlId::WriteButton);
        click(ControlId::WriteButton);
        QCOMPARE(m_window->engine().commands().count(), 87);
        m_dialogs->expectMessage("Wait for Tx to complete");
        click(ControlId::WriteButton);
        const std::vector<int> queued = m_window->engine().commands().inRunOrder();
        QCOMPARE(queued.size(), std::size_t(87));
        // Only two settings writes are queued, so the refused third Write left nothing behind.
        // Code 1 appears four times from connecting and once for each accepted Write.
        QCOMPARE(std::count(queued.begin(), queued.end(), 4), 2);  // the settings writes
        QCOMPARE(std::count(queued.begin(), queued.end(), 1), 6);  // 4 connecting, 2 writes
    }

    // A box the window shows on its way out runs an event loop of its own:
    // the link timers are stopped before it opens.
    void timersStopBeforeTheExitMessage() {
        // Uses the real timers so the test can see whether they are running. A folder is created
        // where the profile file goes, so saveCommPort fails and reports its reason in why.
        // Closing the window then shows kPortNotSaved followed by that reason. The callback runs
        // while that box would be open and records whether either timer was still active.
        ConfigWindow& window = openWindow(false);
        QVERIFY(window.linkTimer().isActive());
        const std::string profile = configui::profilePath();
        fs::create_directories(profile);  // a folder where the profile file should go
        std::string why;
        QVERIFY(!configui::saveCommPort(2, profile, &why));
        bool timersRunning = true;
        m_dialogs->expectMessage(configui::kPortNotSaved + why, [&window, &timersRunning] {
            timersRunning = window.linkTimer().isActive() || window.connectTimer().isActive();
        });
        closeWindow();
        QVERIFY(!timersRunning);
    }

    // No device is connected, so the report shows the window's starting values, with the status
    // lines reading the indicators' unset state. Each line ends in CRLF, including the last.
    void saveAllRightAfterStartUpGivesTheDefaultReport() {
        openWindow();
        const fs::path file = fs::path(m_home->root()) / "settings.txt";
        m_dialogs->expectSaveFile(file.string());
        click(ControlId::SaveAllButton);
        QCOMPARE(readBytes(file), std::string("KELO CONFIGURATION SETTINGS\r\n"
                                              "***************************\r\n"
                                              "Machine Name = Insert Name Here\r\n"
                                              "Machine Address = 2\r\n"
                                              "Retrig Timer = 0\r\n"
                                              "BackStop Timer = 15\r\n"
                                              "Run Timer = 10\r\n"
                                              "Input Polarity = Voltage Applied\r\n"
                                              "Power Save = Off\r\n"
                                              "System Status = System Fault\r\n"
                                              "Fluid Status = Fluid Low\r\n"
                                              "Aux In = SAI\r\n"
                                              "Fault Suppress = Off\r\n"
                                              "Aux Out = MainsOk  N/C  Non Latching\r\n"
                                              "Main Fault = No AC  N/C  Non Latching\r\n"
                                              "Fan Control = Fast With Set\r\n"
                                              "Trig Relay = Smoke Active  N/C  Non Latching\r\n"));
    }

    // Counts main entries and "***" detail entries in the list. The saved file must hold one line
    // per main entry, each starting "Event = ", with every detail entry joined onto its main line
    // after ten spaces. The total number of joins must therefore equal the number of detail
    // entries. The search resumes one past each hit so it finds every occurrence.
    void savedEventListGroupsDetailLines() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        startDevice();
        openWindow();
        connectToDevice();
        drainQueue();
        auto* list = control<QListWidget>(ControlId::EventList);
        int mainEntries = 0;
        int detailEntries = 0;
        for (int i = 0; i < list->count(); ++i) {
            (list->item(i)->text().startsWith("***") ? detailEntries : mainEntries)++;
        }
        QVERIFY2(detailEntries > 0, "the demo log has input and status changes");

        const fs::path file = fs::path(m_home->root()) / "events.txt";
        m_dialogs->expectSaveFile(file.string());
        click(ControlId::SaveButton);
        const std::string bytes = readBytes(file);
        const std::vector<std::string> lines = fileLines(bytes);
        QCOMPARE(static_cast<int>(lines.size()), mainEntries);
        // Guarded so that a file shorter than two bytes is compared whole instead of calling
        // substr with an underflowed offset.
        QCOMPARE(bytes.size() >= 2 ? bytes.substr(bytes.size() - 2) : bytes, std::string("\r\n"));
        int joined = 0;
        for (const std::string& line : lines) {
            QVERIFY2(line.rfind("Event = ", 0) == 0, line.c_str());
            for (std::size_t at = 0; (at = line.find("          ***", at)) != std::string::npos;
                 ++at) {
                ++joined;
            }
        }
        QCOMPARE(joined, detailEntries);
    }

    void saveIntoAFolderThatCannotBeWrittenTellsTheUser() {
        // Root can write into any folder of its own, so it uses /sys. Anyone else gets a temporary
        // folder with owner read and execute only, where creating a file fails with "Permission
        // denied".
        KELO_NEEDS_POSIX_FOLDER_MODES();
        openWindow();
        // Root may write into any folder of its own; sysfs refuses new files even to root.
        const bool root = ::geteuid() == 0;
        const fs::path folder = root ? fs::path("/sys") : fs::path(m_home->root()) / "locked";
        if (!root) {
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        }
        const std::string path = (folder / "settings.txt").string();
        m_dialogs->expectSaveFile(path);
        m_dialogs->expectMessage(configui::saveFailedMessage(path, "Permission denied"));
        click(ControlId::SaveAllButton);
        QVERIFY(!fs::exists(folder / "settings.txt"));
        // Write permission is restored so cleanup can remove the temporary home.
        if (!root) {
            fs::permissions(folder, fs::perms::owner_all);
        }
    }

    // With nothing saved the COM field shows 0. Typing 4 and closing the window writes the profile
    // with LF line endings, and a new window reads the port back from it.
    void profileKeepsTheComPortBetweenRuns() {
        openWindow();
        QCOMPARE(textOf(ControlId::CommPort), QString("0"));
        type(ControlId::CommPort, "4");
        closeWindow();
        QCOMPARE(readBytes(configui::profilePath()), std::string("[Kelo Config]\nComm Port=4\n"));
        openWindow();
        QCOMPARE(textOf(ControlId::CommPort), QString("4"));
    }

    void typingComPortAndAddressRunsTheirChecks() {
        openWindow();
        // Each message is expected once, before the typing that triggers it. The refused COM entry
        // leaves "2" in the field. The refused address leaves "2" too, selected so that the next
        // typing replaces it.
        m_dialogs->expectMessage("Please enter an integer between 1 and 9.");
        type(ControlId::CommPort, "12");
        QCOMPARE(textOf(ControlId::CommPort), QString("2"));

        m_dialogs->expectMessage("Please enter an integer between 1 and 16.");
        type(ControlId::Address, "20");
        auto* address = control<QLineEdit>(ControlId::Address);
        QCOMPARE(address->text(), QString("2"));
        QCOMPARE(address->selectedText(), QString("2"));
    }

    // With no port saved yet, a valid address is accepted without any COM port check or message:
    // focus stays in the address field and the COM field still shows 0.
    void typingAnAddressOnFirstStartChecksOnlyTheAddress() {
        openWindow();
        QCOMPARE(textOf(ControlId::CommPort), QString("0"));  // nothing saved yet
        auto* address = control<QLineEdit>(ControlId::Address);
        type(ControlId::Address, "15");
        QCOMPARE(address->text(), QString("15"));
        QCOMPARE(m_window->focusWidget(), address);
        QCOMPARE(textOf(ControlId::CommPort), QString("0"));
    }

    void timersArePrecise() {
        openWindow(false);
        QCOMPARE(m_window->linkTimer().timerType(), Qt::PreciseTimer);
        QCOMPARE(m_window->connectTimer().timerType(), Qt::PreciseTimer);
    }

    // Twenty lines, longer than the list is wide, are added. The horizontal bar must stay hidden
    // while the vertical one shows. The viewport height divided by one row's height (integer
    // division) must give exactly 8 visible rows.
    void eventListShowsEightLinesAndNoHorizontalBar() {
        openWindow();
        auto* list = control<QListWidget>(ControlId::EventList);
        for (int i = 0; i < 20; ++i) {
            m_window->appendLine(ControlId::EventList,
                                 "    Inputs changed  Aux In = 1  Remote = 0  Trig = 1  Fault In = "
                                 "0  Mains = 1  Batt = 1  Line " +
                                     std::to_string(i));
        }
        QApplication::processEvents();
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QVERIFY(list->verticalScrollBar()->isVisible());
        QCOMPARE(list->viewport()->height() / list->visualItemRect(list->item(0)).height(), 8);
    }

    // With no connect tick run, the second click comes while the window is still connecting. It
    // stops at once without asking, unlike closing an open port, which asks "Confirm \n Close
    // Port".
    void connectClickedTwiceStopsWithoutAQuestion() {
        openWindow();
        type(ControlId::CommPort, "5");
        click(ControlId::ConnectButton);
        QVERIFY(m_window->engine().connecting());
        click(ControlId::ConnectButton);
        QVERIFY(!m_window->engine().connecting());
        QCOMPARE(textOf(ControlId::StatusLine), QString("STATUS: Link is stopped"));
        QCOMPARE(textOf(ControlId::ConnectButton), QString("Connect"));
    }

    // Runs on the real timers. The first two waits prove the port opened and at least two requests
    // went out.
    void closeAnsweredCancelKeepsPolling() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        startDevice();
        openWindow(false);  // the real timers
        type(ControlId::CommPort, QString::number(kDeviceCom));
        click(ControlId::ConnectButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->engine().portOpen(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_device->requestCount() >= 2, 5000);

        // While the question is open the timers go on working the link.
        std::size_t whileAsking = 0;
        // The callback runs while the question is shown and waits up to 5 s for three more
        // requests. This proves the timers keep working the link during the question's own event
        // loop.
        m_dialogs->expectQuestion("Confirm \n Close Port", false, [&] {
            const std::size_t before = m_device->requestCount();
            QTRY_VERIFY_WITH_TIMEOUT(m_device->requestCount() >= before + 3, 5000);
            whileAsking = m_device->requestCount() - before;
        });
        click(ControlId::ConnectButton);
        QVERIFY(whileAsking >= 3);
        QVERIFY(m_window->engine().portOpen());
        QCOMPARE(textOf(ControlId::ConnectButton), QString("Close"));
        const std::size_t afterCancel = m_device->requestCount();
        QTRY_VERIFY_WITH_TIMEOUT(m_device->requestCount() >= afterCancel + 3, 5000);

        // Answering true closes the port. The three ticks afterwards are made by hand, so no reply
        // can arrive on the closed line.
        m_dialogs->expectQuestion("Confirm \n Close Port", true);
        click(ControlId::ConnectButton);
        QVERIFY(!m_window->engine().portOpen());
        QCOMPARE(textOf(ControlId::StatusLine), QString("STATUS: Link is stopped"));
        // The reply the closed port still owed does not turn that into a fault.
        for (int i = 0; i < 3; ++i) {
            m_window->engine().onLinkTick();
        }
        QCOMPARE(textOf(ControlId::StatusLine), QString("STATUS: Link is stopped"));
    }

    // The three ways to ask are the Exit button, Return in a line field (Exit is the default
    // button) and Escape. The first two are answered No and the window stays up. The third is
    // answered yes while connecting: the window hides with the Rejected result, and the connect
    // attempt stops.
    void exitAsksOnTheButtonEnterAndEscape() {
        openWindow();
        m_dialogs->expectQuestion("Confirm Exit", false);
        click(ControlId::Exit);
        QVERIFY(m_window->isVisible());

        m_dialogs->expectQuestion("Confirm Exit", false);
        auto* run = control<QLineEdit>(ControlId::Run);
        run->setFocus();
        QTest::keyClick(run, Qt::Key_Return);
        QVERIFY(m_window->isVisible());

        type(ControlId::CommPort, "5");
        click(ControlId::ConnectButton);
        m_dialogs->expectQuestion("Confirm Exit", true);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), int(QDialog::Rejected));
        QVERIFY(!m_window->engine().connecting());
    }

    void typedComboTextSettlesOnAnItem() {
        openWindow();
        auto* auxIn = control<QComboBox>(ControlId::AuxInMode);
        // Moving the focus to Address and processing events lets the combo's editing-finished
        // handling run before the checks.
        auto typeAndLeave = [&](const QString& text) {
            auxIn->setFocus();
            auxIn->lineEdit()->selectAll();
            QTest::keyClicks(auxIn->lineEdit(), text);
            m_window->control(ControlId::Address)->setFocus();
            QApplication::processEvents();
        };
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        typeAndLeave("panic");
        // Lower-case "panic" settles on the "Panic" item, index 0, so typed text matches an item
        // regardless of case.
        QCOMPARE(auxIn->currentText(), QString("Panic"));
        QCOMPARE(m_window->selection(ControlId::AuxInMode), 0);
        typeAndLeave("Remote");  // names no item: back to the chosen one
        QCOMPARE(auxIn->currentText(), QString("Panic"));
        QCOMPARE(m_window->selection(ControlId::AuxInMode), 0);
    }

    // The window destroyed while a combo's edit holds the focus: the edit
    // reports its editing finished on the way out, after the window's own
    // members are gone. The sanitizer build fails here if a handler still runs.
    void destroyingTheWindowWithTheFocusInAComboBoxIsSafe() {
        openWindow();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* fan = control<QComboBox>(ControlId::FanMode);
        fan->setFocus();
        // Typing leaves unfinished text in the edit, with the focus still in it, just as the
        // window is destroyed.
        QTest::keyClicks(fan->lineEdit(), "x");
        QVERIFY(fan->lineEdit()->hasFocus());
        closeWindow();
    }

    void comPortTooltipListsThePortsPresentNow() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        startDevice();
        openWindow();
        QWidget* commPort = m_window->control(ControlId::CommPort);
        // The tooltip is built when the hover arrives, so a ToolTip help event is sent directly to
        // the field; it must then name the simulator's port.
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), commPort->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(commPort, &hover);
        QVERIFY2(commPort->toolTip().contains(QString("COM%1").arg(kDeviceCom)),
                 qPrintable(commPort->toolTip()));
    }

    // A port another program holds: once the attempts run out, the status line
    // and the COM field's tooltip both say so.
    void aPortHeldElsewhereIsNamedInTheStatusLineAndTooltip() {
        KELO_NEEDS_PSEUDO_TERMINAL();
        platform::testing::PtyPair line;
        // COM6 is mapped to the pseudo-terminal's slave side, and another process opens and holds
        // that line before the window tries it.
        platform::PortRegistry(std::string()).assign(6, line.slavePath());
        platform::testing::OtherProgram holder(line.slavePath(), true, false);
        QVERIFY(holder.holding());
        openWindow();
        type(ControlId::CommPort, "6");
        click(ControlId::ConnectButton);
        // The connect timer is stopped, so these 18 ticks by hand make the attempts; the status
        // line shows the timeout only once they have run out.
        for (int i = 0; i < 18; ++i) {
            m_window->engine().onConnectTick();
        }
        // The reason names the holding program by command name and process id; the tooltip starts
        // with the same text followed by a newline.
        const QString reason = QStringLiteral("COM6: in use by %1, process %2")
                                   .arg(QString::fromStdString(platform::testing::ownCommandName()))
                                   .arg(holder.pid());
        QCOMPARE(textOf(ControlId::StatusLine), "STATUS: Port Open timed out - " + reason);
        QWidget* commPort = m_window->control(ControlId::CommPort);
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), commPort->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(commPort, &hover);
        QVERIFY2(commPort->toolTip().startsWith(reason + "\n"), qPrintable(commPort->toolTip()));
    }

    void helpWithoutTheManualShowsTheWorkingFolder() {
        openWindow();
        const fs::path folder = fs::path(m_home->root());
        // The working folder is moved to the empty temporary home, so no manual is found there.
        // The open dialog then starts in that folder, spelled with '/' separators.
        fs::current_path(folder);
        m_dialogs->expectMessage("Help files not found !\n Navigate to find");
        // The window names folders with '/' on every system.
        m_dialogs->expectOpen(fs::current_path().generic_string(), true);
        click(ControlId::HelpButton);
    }

    void helpOpensTheManualInTheInstalledDocFolder() {
        openWindow();
        const fs::path program = fs::path(m_home->root()) / "usr" / "bin";
        // The doc folder is derived from the program folder, and a stub PDF is placed there. The
        // working folder is moved away so that only the installed copy can be found.
        const fs::path docs = configui::installedDocFolder(program.string());
        fs::create_directories(program);
        fs::create_directories(docs);
        std::ofstream(docs / "kelo manual.pdf") << "%PDF";
        m_window->handlers().setProgramFolder(program.string());
        fs::current_path(m_home->root());
        m_dialogs->expectOpen((docs / "kelo manual.pdf").generic_string(), true);
        click(ControlId::HelpButton);
    }

    // The real opener, run as a program whose exit status says it could not
    // show the manual: the window tells the user instead of showing nothing.
    void helpWithAnOpenerThatFailsShowsTheMessage() {
        // A real QtUserDialogs is built with "false" as its opener command; that standard command
        // always exits with a failing status, so opening the manual fails.
        const fs::path program = fs::path(m_home->root()) / "bin";
        fs::create_directories(program);
        std::ofstream(program / "kelo manual.pdf") << "%PDF";
        fs::current_path(m_home->root());
        // The dialogs object is local and the window keeps a pointer to it, so the window is
        // closed before the function returns rather than left for cleanup.
        configui::QtUserDialogs failingDesktop(nullptr, QStringLiteral("false"));
        m_window = std::make_unique<ConfigWindow>(&failingDesktop);
        m_window->handlers().setProgramFolder(program.string());
        m_window->show();

        QStringList shown;
        // Every 10 ms the timer accepts whichever message box is the active modal widget and
        // records its text. Up to 10 s are allowed for the first box to appear.
        QTimer answer;  // presses OK in each message box the window shows
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown.append(box->text());
                box->accept();
            }
        });
        answer.start();
        click(ControlId::HelpButton);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
        // A manual that the opener failed to show gets the same message as a missing one.
        QCOMPARE(shown.front(), QString("Help files not found !\n Navigate to find"));
        closeWindow();
    }
};

// QTEST_MAIN creates the application object and runs every private slot in turn. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ConfigWindowTest)
#include "ConfigWindow_test.moc"
