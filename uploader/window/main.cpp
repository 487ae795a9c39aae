// kelofw: the Kelo Firmware Uploader window.
#include <QApplication>

#include "Form1.h"
#include "PortRegistry.h"
#include "Prompts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelofw"));
    kelofw::QtPrompts prompts;
    platform::PortRegistry registry;
    kelofw::Form1 window(prompts, registry);
    window.show();
    return app.exec();
}
