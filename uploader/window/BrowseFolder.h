// The folder the firmware file dialog of Browse... opens in.
#pragma once

#include <QString>

namespace kelofw {

// In this order: the folder of the file named in the file box, when that
// folder exists (a relative name counts from the working folder); else the
// folder of the file last picked in this run; else the program's own folder
// when it holds HEX files (a copy carried with its firmware); else the home
// folder. An installed program's folder (/usr/bin) holds none.
QString browseStartFolder(const QString& fileBoxText, const QString& lastPickedFolder,
                          const QString& programFolder, const QString& homeFolder);

}  // namespace kelofw
