// What kelo-config-cli prints against what the window shows and saves, for the
// same simulated device: the window on real widgets (offscreen) with its own
// Save and Save All, the tool in-process on a clock that does not wait.
#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "ConfigCli.h"
#include "ConfigWindow.h"
#include "DeviceSimulator.h"
#include "TextFile.h"
#include "testing/AnsweredTicks.h"
#include "testing/ScriptedDialogs.h"
#include "testing/SimulatedTickClock.h"
#include "testing/TempConfigHome.h"

using configui::ConfigWindow;
using configui::ControlId;
namespace fs = std::filesystem;

namespace {

// Must match the "COM5" that runCli passes, as the device is registered on this port.
constexpr int kDeviceCom = 5;

// Reads in binary so CR LF line ends are compared as written.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

class CliMatchesWindowTest : public QObject {
    Q_OBJECT

private:
    // The tool's standard output for these arguments.
    std::string runCli(const std::vector<std::string>& args) {
        // Temporary files take the tool's standard output and error; they are read back after the
        // run.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        configcli::testing::SimulatedTickClock clock(m_device.get());
        configcli::CliContext context;
        context.out = out;
        context.err = err;
        context.clock = &clock;
        const configcli::CliResult result = configcli::runConfigCli(args, context);
        // Rewinds, reads to the end and closes, so each stream is read only once.
        const auto read = [](std::FILE* stream) {
            std::rewind(stream);
            std::string text;
            for (int c; (c = std::fgetc(stream)) != EOF;) {
                text += static_cast<char>(c);
            }
            std::fclose(stream);
            return text;
        };
        const std::string output = read(out);
        const std::string messages = read(err);
        // A failed run only warns; the output comparison in the test then fails.
        if (result.exitStatus != 0) {
            qWarning("kelo-config-cli failed: %s", messages.c_str());
        }
        return output;
    }

    // One link tick of the window; a request sent is answered before it returns.
    void tick() {
        QVERIFY(devicelink::testing::tickAndWaitForAnswer(m_window->engine(), *m_device));
    }

    void drainQueue() {
        devicelink::LinkEngine& engine = m_window->engine();
        // At most 4000 ticks, while commands are queued or a reply is awaited. A failed QVERIFY in
        // tick() leaves only tick(), so the failure is checked here to stop early.
        for (int i = 0; i < 4000 && (engine.commands().count() > 0 || engine.replyWait() > 0);
             ++i) {
            tick();
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        // Fails when 4000 ticks did not empty the queue.
        QCOMPARE(engine.commands().count(), 0);
    }

    // Connect as a user does, through the connection's requests.
    void connectWindow() {
        m_window = std::make_unique<ConfigWindow>(m_dialogs.get());
        // With both timers stopped, only the test's tick() calls drive the link, keeping it in
        // step with the simulator's answers.
        m_window->linkTimer().stop();
        m_window->connectTimer().stop();
        m_window->show();
        auto* com = qobject_cast<QLineEdit*>(m_window->control(ControlId::CommPort));
        com->setFocus();
        com->selectAll();
        // selectAll makes the typed number replace the field's old text, as a user's typing would.
        QTest::keyClicks(com, QString::number(kDeviceCom));
        click(ControlId::ConnectButton);
        // One connect tick by hand, since the connect timer is stopped; after it the port must be
        // open.
        m_window->engine().onConnectTick();
        QVERIFY(m_window->engine().portOpen());
        drainQueue();
    }

    void click(ControlId id) {
        QTest::mouseClick(qobject_cast<QAbstractButton*>(m_window->control(id)), Qt::LeftButton);
    }

    // What the window shows, in the order `status` prints it, up to the settings report.
    std::string windowStatusText() {
        // One line per lamp as "caption = on" or "= off", then the clock and service texts. This
        // is the order the status command prints before the settings report.
        std::string text = "Firmware Rev = " + m_window->engine().firmwareRev() + "\n";
        for (ControlId lamp :
             {ControlId::BattOk, ControlId::MainsOk, ControlId::Ready, ControlId::Heat,
              ControlId::HtError, ControlId::LowOk, ControlId::FluidOk, ControlId::SysOk}) {
            text += m_window->text(lamp) + (m_window->isChecked(lamp) ? " = on\n" : " = off\n");
        }
        text += m_window->text(ControlId::ClockText) + "\n";
        text += m_window->text(ControlId::ServiceText) + "\n";
        return text;
    }

    // Save or Save All into `name`; the file's bytes.
    std::string save(ControlId button, const std::string& name) {
        // ScriptedDialogs answers the next save dialog with this path in the test's temporary
        // home.
        const std::string path = m_home->root() + "/" + name;
        m_dialogs->expectSaveFile(path);
        click(button);
        return readBytes(path);
    }

    std::unique_ptr<platform::testing::TempConfigHome> m_home;
    std::unique_ptr<configui::testing::ScriptedDialogs> m_dialogs;
    std::unique_ptr<devicesim::DeviceSimulator> m_device;
    std::unique_ptr<ConfigWindow> m_window;
    fs::path m_startFolder;

private slots:
    // Each test gets a fresh home, dialogs and simulator. The start folder is kept so cleanup can
    // restore it.
    void init() {
        m_startFolder = fs::current_path();
        m_home = std::make_unique<platform::testing::TempConfigHome>();
        m_dialogs = std::make_unique<configui::testing::ScriptedDialogs>();
        devicesim::DeviceSimulator::Options options;
        options.gapMilliseconds = 50;
        // The same fixed time serves the tool's run and the window's, so their clock and date
        // texts agree.
        options.worldClock = [] { return std::int64_t{1372680309}; };  // a clock that stands
        m_device = std::make_unique<devicesim::DeviceSimulator>(options);
        QVERIFY2(m_device->ok(), m_device->error().c_str());
        QVERIFY(m_device->registerAs(kDeviceCom));
        // Settings that differ from the window's defaults in every line.
        m_device->withDevice([](devicesim::DeviceModel& device) {
            device.name = "Bay 7 Vault";
            device.status = 0xAB;
            device.timers = {7, 90, 20, 45};
            device.modeBlock = {0x01, 0x00, 0x01, 0x01, 0xD0, 0x35};
        });
    }

    void cleanup() {
        // Window and device go first. Dialog problems, such as an unplayed or unexpected dialog,
        // are collected before the home folder is removed, then reported and fail the test.
        m_window.reset();
        m_device.reset();
        fs::current_path(m_startFolder);
        const auto problems = m_dialogs->problems();
        m_home.reset();
        for (const auto& problem : problems) {
            qWarning("%s", problem.c_str());
        }
        QVERIFY(problems.empty());
    }

    void statusPrintsWhatTheWindowShowsAndSaveAllWrites() {
        // The tool runs against the device alone; the window connects only after it is done.
        const std::string printed = runCli({"COM5", "status"});
        connectWindow();
        // The first poll cycle, then the tick that shows the clock it read.
        tick();
        drainQueue();
        tick();
        const std::string settings = save(ControlId::SaveAllButton, "settings.txt");
        QVERIFY(settings.size() > 300);
        // The window's text gets CR LF line ends like the tool's output. The whole output must
        // then equal the status lines followed by the Save All file, byte for byte.
        const std::string shown = configui::withCrLf(windowStatusText()) + settings;
        QCOMPARE(printed, shown);
        QVERIFY(printed.size() > settings.size());
        QCOMPARE(printed.substr(printed.size() - settings.size()), settings);
        QVERIFY(printed.find("Time:07/01/13 ") != std::string::npos);
        // The name "Bay 7 Vault" has 11 characters and is followed by 5 spaces, 16 in all.
        QVERIFY(settings.find("Machine Name = Bay 7 Vault     \r\n") != std::string::npos);
        QVERIFY(settings.find("Fan Control = Fast With Unset\r\n") != std::string::npos);
        QVERIFY(settings.find("Trig Relay = BackStop  N/O  Latching\r\n") != std::string::npos);
    }

    void eventsAreTheListsTheWindowSaves() {
        const std::string newest = runCli({"COM5", "events"});
        // Both tool runs come before the window connects, so the window's Connect and Get All are
        // compared to them afterwards.
        const std::string all = runCli({"COM5", "events", "--all"});
        connectWindow();
        const std::string newestSaved = save(ControlId::SaveButton, "newest.txt");
        QVERIFY(newestSaved.find("          ***Inputs = ") != std::string::npos);
        QCOMPARE(newest, newestSaved);

        // Get All, then ticks until the queue is empty, so Save writes the whole log list.
        click(ControlId::GetAllButton);
        drainQueue();
        const std::string allSaved = save(ControlId::SaveButton, "all.txt");
        QVERIFY(allSaved.find("Event =  ??? ") != std::string::npos);  // the log's end
        QCOMPARE(all, allSaved);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CliMatchesWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CliMatchesWindow_test.moc"
