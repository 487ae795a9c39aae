/*
 * Picks the Browse dialog's first folder by falling through four candidates, each taken only when
 * it is usable.
 */
#include "BrowseFolder.h"

#include <QDir>
#include <QFileInfo>

namespace kelofw {

QString browseStartFolder(const QString& fileBoxText, const QString& lastPickedFolder,
                          const QString& programFolder, const QString& homeFolder) {
    if (!fileBoxText.trimmed().isEmpty()) {
        // A text of "fw/a.hex" with /home/u as the working folder gives /home/u/fw, which is used
        // only if it is a folder.
        const QString folder = QFileInfo(fileBoxText.trimmed()).absolutePath();
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    if (!lastPickedFolder.isEmpty() && QFileInfo(lastPickedFolder).isDir()) {
        return lastPickedFolder;
    }
    // Name filters match without regard to case: FIRMWARE.HEX counts too.
    if (!programFolder.isEmpty() &&
        !QDir(programFolder).entryList({QStringLiteral("*.hex")}, QDir::Files).isEmpty()) {
        return programFolder;
    }
    return homeFolder;
}

}  // namespace kelofw
