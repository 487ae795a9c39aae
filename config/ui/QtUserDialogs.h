// The user dialogs on real widgets: application message boxes with the
// program's title, Qt's save dialog and the desktop's opener.
#pragma once

#include "UserDialogs.h"

class QWidget;

namespace configui {

class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent) : m_parent(parent) {}

    void showMessage(const std::string& text) override;
    bool askOkCancel(const std::string& text) override;
    std::optional<std::string> chooseSaveFile() override;
    bool openWithDesktop(const std::string& path) override;
    void showAbout() override;

private:
    QWidget* m_parent;
};

}  // namespace configui
