/*
 * Builds the about box from its template with a 32 x 32 icon from AppIcon, and fixes the box at
 * the template's size.
 */
#include "CAboutDlg.h"

#include "AppIcon.h"
#include "ui_CAboutDlg.h"

namespace configui {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::CAboutDlg>()) {
    m_ui->setupUi(this);
    m_ui->iconLabel->setPixmap(AppIcon().pixmap(32, 32));
    setFixedSize(size());
}

CAboutDlg::~CAboutDlg() = default;

}  // namespace configui
