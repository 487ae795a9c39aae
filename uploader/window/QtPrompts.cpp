/*
 * Shows each prompt as a modal box built by makeMessageBox and blocks until the user answers; the
 * box is deleted when show returns. warning and information offer only OK. question offers Yes and
 * No with the warning icon and counts only Yes as true, so any other way of ending the box gives
 * false.
 */
#include <QFileDialog>
#include <QMessageBox>

#include "MessageBox.h"
#include "Prompts.h"

namespace kelofw {

namespace {

QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton) {
    const auto box = makeMessageBox(parent, icon, text, buttons);
    box->setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

}  // namespace

void QtPrompts::warning(QWidget* parent, const QString& text) {
    show(parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtPrompts::information(QWidget* parent, const QString& text) {
    show(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtPrompts::question(QWidget* parent, const QString& text) {
    return show(parent, QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes) == QMessageBox::Yes;
}

// Trimming keeps blanks at either end of a path out of the file box, and a cancel still gives an
// empty text.
QString QtPrompts::openFile(QWidget* parent, const QString& filter, const QString& title,
                            const QString& folder) {
    // getOpenFileName lets only an existing file be chosen.
    return QFileDialog::getOpenFileName(parent, title, folder, filter).trimmed();
}

}  // namespace kelofw
