// kelo-doc-shots: takes the user manual's pictures of the real windows, drawn
// offscreen, against the simulated device and bootloader.
//
//   kelo-doc-shots FOLDER
//
// Writes kelo-configuration-connected.png, kelofw-ready.png and
// kelofw-uploaded.png into FOLDER.
// Everything happens in a private configuration folder, so the COM numbers of
// the machine it runs on are not touched.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "BootSimulator.h"
#include "ConfigWindow.h"
#include "DeviceSimulator.h"
#include "PortRegistry.h"
#include "Prompts.h"
#include "UploaderWindow.h"
#include "testing/AnsweredTicks.h"
#include "testing/TempConfigHome.h"
#include "testing/UploadTestSupport.h"

namespace {

constexpr int kDeviceCom = 3;
constexpr int kBoardCom = 4;

bool savePicture(QWidget& window, const QString& folder, const QString& name) {
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    if (!window.grab().toImage().save(path, "PNG")) {
        std::fprintf(stderr, "kelo-doc-shots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Kelo Configuration after Connect, with the device's settings, status and
// newest events. The window's timers are stopped and its link engine is ticked
// here, each tick as soon as the device has answered, so the picture takes
// seconds instead of the half minute a real connection lasts.
bool configurationWindow(const QString& folder) {
    using configui::ControlId;
    devicesim::DeviceSimulator::Options options;
    options.gapMilliseconds = 50;  // a frame written byte by byte stays one fragment
    devicesim::DeviceSimulator device(options);
    if (!device.ok() || !device.registerAs(kDeviceCom)) {
        std::fprintf(stderr, "kelo-doc-shots: the simulated device did not start: %s\n",
                     device.ok() ? device.registrationError().c_str() : device.error().c_str());
        return false;
    }
    configui::ConfigWindow window;
    window.linkTimer().stop();
    window.connectTimer().stop();
    window.show();

    window.fields().commPort = kDeviceCom;
    window.showFields();
    qobject_cast<QAbstractButton*>(window.control(ControlId::ConnectButton))->click();
    devicelink::LinkEngine& engine = window.engine();
    engine.onConnectTick();
    if (!engine.portOpen()) {
        std::fprintf(stderr, "kelo-doc-shots: Kelo Configuration could not open COM%d\n",
                     kDeviceCom);
        return false;
    }
    auto* events = qobject_cast<QListWidget*>(window.control(ControlId::EventList));
    // The connection's requests are done at the first idle tick; two poll
    // cycles after it bring in the device's clock.
    int idleTicks = 0;
    for (int tick = 0; tick < 1500 && (idleTicks < 3 || events->count() < 20); ++tick) {
        if (engine.commands().count() == 0 && engine.replyWait() == 0) {
            ++idleTicks;
        }
        if (!devicelink::testing::tickAndWaitForAnswer(engine, device)) {
            std::fprintf(stderr, "kelo-doc-shots: the simulated device did not answer\n");
            return false;
        }
        QApplication::processEvents();
    }
    events->scrollToTop();
    return savePicture(window, folder, QStringLiteral("kelo-configuration-connected.png"));
}

// Answers the uploader's question with Yes and takes the picture when the
// upload reports its success.
class PicturePrompts : public kelofw::Prompts {
public:
    explicit PicturePrompts(QString folder) : m_folder(std::move(folder)) {}

    void warning(QWidget*, const QString& text) override {
        std::fprintf(stderr, "kelo-doc-shots: kelofw warned: %s\n", qPrintable(text));
    }
    void information(QWidget* parent, const QString&) override {
        saved = savePicture(*parent->window(), m_folder, QStringLiteral("kelofw-uploaded.png"));
    }
    bool question(QWidget*, const QString&) override { return true; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }

    bool saved = false;

private:
    QString m_folder;
};

// The Kelo Firmware Uploader at the end of an upload into the simulated
// Interface board.
bool uploaderWindow(const QString& folder, const std::string& configHome) {
    bootsim::BootSimOptions options;
    options.com = kBoardCom;
    bootsim::BootSimulator board(options);
    if (!board.start()) {
        std::fprintf(stderr, "kelo-doc-shots: the simulated bootloader did not start: %s\n",
                     board.error().c_str());
        return false;
    }
    // The firmware file, named as the user would type it in its folder.
    const std::filesystem::path firmwareFolder = std::filesystem::path(configHome) / "firmware";
    std::filesystem::create_directories(firmwareFolder);
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(firmwareFolder);
    const std::string fileName = "kelo-interface.hex";
    kelofw::testing::writeHexFile(fileName, kelofw::testing::sampleFirmware());

    // A made-up machine: only the simulated board's port is listed.
    platform::PortRegistry registry(std::string(), configHome + "/machine");
    PicturePrompts prompts(folder);
    bool saved = false;
    {
        kelofw::UploaderWindow window(prompts, registry);
        window.show();
        window.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString(fileName));
        auto* ports = window.findChild<QComboBox*>(QStringLiteral("portCombo"));
        ports->setCurrentIndex(ports->findText(QStringLiteral("COM%1").arg(kBoardCom)));
        if (savePicture(window, folder, QStringLiteral("kelofw-ready.png"))) {
            window.findChild<QAbstractButton*>(QStringLiteral("uploadButton"))->click();
            saved = prompts.saved;
        }
    }
    std::filesystem::current_path(previousFolder);
    if (!saved) {
        std::fprintf(stderr, "kelo-doc-shots: the upload did not succeed\n");
    }
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: kelo-doc-shots FOLDER\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelo Configuration"));
    QApplication::setOrganizationName(QStringLiteral("kelo"));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "kelo-doc-shots: cannot make %s\n", argv[1]);
        return 1;
    }
    platform::testing::TempConfigHome home;
    const bool ok = configurationWindow(folder) && uploaderWindow(folder, home.root());
    return ok ? 0 : 1;
}
