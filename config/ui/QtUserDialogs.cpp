#include "QtUserDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "AboutDialog.h"

namespace configui {

namespace {

constexpr char kProgramTitle[] = "Kelo Configuration";

// Runs a box with the warning icon, as the program's message boxes have always
// shown. Its event loop keeps the link timers running behind it.
QMessageBox::StandardButton runBox(QWidget* parent, const std::string& text,
                                   QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::Warning, kProgramTitle, QString::fromLatin1(text), buttons,
                    parent);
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
    return std::string(QFile::encodeName(path).constData());
}

bool QtUserDialogs::openWithDesktop(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(path.c_str())));
}

void QtUserDialogs::showAbout() {
    AboutDialog about(m_parent);
    about.exec();
}

}  // namespace configui
