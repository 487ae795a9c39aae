#include "QtUserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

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

void QtUserDialogs::showAbout() {
    AboutDialog about(m_parent);
    about.exec();
}

}  // namespace configui
