// kelofw: the Kelo Firmware Uploader window.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "KeloVersion.h"
#include "PortRegistry.h"
#include "Prompts.h"
#include "UploaderWindow.h"

int main(int argc, char** argv) {
    // Answered before Qt starts, so that it works where no display is.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kelofw %s\n", kKeloSuiteVersion);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelofw"));
    // Ties the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kelo.FirmwareUploader"));
    kelofw::QtPrompts prompts;
    platform::PortRegistry registry;
    kelofw::UploaderWindow window(prompts, registry);
    window.show();
    return app.exec();
}
