// Opening a file as the desktop would, through the desktop's opener program.
#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QWidget>

#include "QtUserDialogs.h"

namespace configui {

void QtUserDialogs::openWithDesktop(const std::string& path, std::function<void()> whenFailed) {
    // The opener's exit status tells whether a program could show the file:
    // starting the opener alone proves nothing on a machine without a PDF
    // viewer. It may run as long as the viewer does, so it is not waited for;
    // the window hears of a failure when the opener ends. The process has no
    // parent, so closing the window does not end a viewer started by it.
    auto* process = new QProcess;
    process->setProgram(m_opener);
    process->setArguments({QString::fromUtf8(path)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // The failure is reported only while the window that asked still exists.
    QObject* context = m_parent ? static_cast<QObject*>(m_parent) : QCoreApplication::instance();
    QPointer<QObject> asker(context);
    auto failed = [asker, whenFailed = std::move(whenFailed)] {
        if (asker && whenFailed) {
            whenFailed();
        }
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0) {
                             failed();
                         }
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             process->deleteLater();
                             failed();
                         }
                     });
    process->start();
}

}  // namespace configui
