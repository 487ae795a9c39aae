// Kelo Configuration: connects to a running Kelo device, shows its status and
// events, and reads and writes its settings.
#include <QApplication>

#include "ConfigApplication.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelo Configuration");
    QApplication::setOrganizationName("kelo");
    configui::ConfigApplication application;
    application.run();
    return 0;
}
