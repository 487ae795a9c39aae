// The user dialogs on real widgets: application message boxes with the
// program's title, Qt's save dialog and the desktop's opener.
#pragma once

#include <QString>

#include "UserDialogs.h"

class QWidget;

namespace configui {

class QtUserDialogs : public UserDialogs {
public:
    // `opener` is the program that opens a file or folder as the desktop
    // would and exits with status 0 only when it could. A failure reported
    // after `parent` is gone is dropped.
    explicit QtUserDialogs(QWidget* parent, QString opener = QStringLiteral("xdg-open"))
        : m_parent(parent), m_opener(std::move(opener)) {}

    void showMessage(const std::string& text) override;
    bool askOkCancel(const std::string& text) override;
    std::optional<std::string> chooseSaveFile() override;
    void openWithDesktop(const std::string& path, std::function<void()> whenFailed) override;
    void showAbout() override;

private:
    QWidget* m_parent;
    QString m_opener;
};

}  // namespace configui
