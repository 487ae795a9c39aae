// Opening a file as the desktop would, on Windows.
#include <QDesktopServices>
#include <QUrl>

#include "QtUserDialogs.h"

namespace configui {

void QtUserDialogs::openWithDesktop(const std::string& path, std::function<void()> whenFailed) {
    // Windows has no opener program: the shell starts the program associated
    // with the file's type, and says at once when there is none.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(path))) && whenFailed) {
        whenFailed();
    }
}

}  // namespace configui
