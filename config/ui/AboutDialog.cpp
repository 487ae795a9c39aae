/*
 * Builds the about box from its template, shows the 32 x 32 program icon and fixes the box at the
 * template's size.
 */
#include "AboutDialog.h"

#include "AppIcon.h"
#include "ui_AboutDialog.h"

namespace configui {

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutDialog>()) {
    m_ui->setupUi(this);
    m_ui->iconLabel->setPixmap(appIcon().pixmap(32, 32));
    setFixedSize(size());
}

AboutDialog::~AboutDialog() = default;

}  // namespace configui
