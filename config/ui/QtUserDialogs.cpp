#include "QtUserDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#include "AboutDialog.h"

namespace configui {

namespace {

constexpr char kProgramTitle[] = "Kelo Configuration";

// Runs a box with the warning icon, as the program's message boxes have always
// shown. Its event loop keeps the link timers running behind it.
QMessageBox::StandardButton runBox(QWidget* parent, const std::string& text,
                                   QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::Warning, kProgramTitle, QString::fromUtf8(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtUserDialogs::showMessage(const std::string& text) {
    runBox(m_parent, text, QMessageBox::Ok);
}

bool QtUserDialogs::askOkCancel(const std::string& text) {
    return runBox(m_parent, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<std::string> QtUserDialogs::chooseSaveFile() {
    // No filter, no default name; Qt's save dialog asks before overwriting.
    const QString path = QFileDialog::getSaveFileName(m_parent);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toUtf8().toStdString();  // file names are UTF-8 on every system
}

void QtUserDialogs::openWithDesktop(const std::string& path, std::function<void()> whenFailed) {
#ifdef _WIN32
    // Windows has no opener program: the shell starts the program associated
    // with the file's type, and says at once when there is none.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(path.c_str()))) &&
        whenFailed) {
        whenFailed();
    }
#else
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
#endif
}

void QtUserDialogs::showAbout() {
    AboutDialog about(m_parent);
    about.exec();
}

}  // namespace configui
