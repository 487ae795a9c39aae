// The uploader's message box: captioned with the program's title, each line of
// the text kept on one line of the box.
#pragma once

#include <QMessageBox>

#include <memory>

namespace kelofw {

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons);

}  // namespace kelofw
