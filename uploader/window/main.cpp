// kelofw: the Kelo Firmware Uploader window.
#include <QApplication>

#include "PortRegistry.h"
#include "Prompts.h"
#include "UploaderWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelofw"));
    kelofw::QtPrompts prompts;
    platform::PortRegistry registry;
    kelofw::UploaderWindow window(prompts, registry);
    window.show();
    return app.exec();
}
