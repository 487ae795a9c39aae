// Kelo Configuration: connects to a running Kelo device, shows its status and
// events, and reads and writes its settings.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "ConfigApplication.h"
#include "ConfigVersion.h"
#include "KeloVersion.h"

int main(int argc, char** argv) {
    // Answered before Qt starts, so that it works where no display is.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kelo-config %s\nKelo service software %s\n", configui::kConfigVersion,
                    kKeloSuiteVersion);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelo Configuration");
    QApplication::setOrganizationName("kelo");
    // Ties the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kelo.Configuration"));
    configui::ConfigApplication application;
    application.run();
    return 0;
}
