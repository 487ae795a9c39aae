#include "MessageBox.h"

#include "Prompts.h"

namespace kelofw {

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons) {
    // QMessageBox wraps a line that is wider than half the screen. Blanks that
    // cannot break keep each line whole; the box grows to fit the longest.
    QString unbroken = text;
    unbroken.replace(QLatin1Char(' '), QChar::Nbsp);
    return std::make_unique<QMessageBox>(icon, QString::fromLatin1(kProgramTitle), unbroken,
                                         buttons, parent);
}

}  // namespace kelofw
