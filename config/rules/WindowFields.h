// The window's number fields as last exchanged with their edits, and the
// machine name it remembers.
#pragma once

#include <string>

#include "SettingsRecord.h"

namespace configui {

inline constexpr int kDefaultCommPort = 2;

struct WindowFields {
    int address = devicelink::factorySettings().address;    // the Address field
    int retrig = devicelink::factorySettings().retrig;      // the Retrig field, seconds
    int run = devicelink::factorySettings().run;            // the Run field, seconds
    int commPort = kDefaultCommPort;                        // the COM field
    int backStop = devicelink::factorySettings().backStop;  // the Bk'Stop field, minutes
    // The name read last or sent last (the settings report shows it).
    std::string machineName = devicelink::kNameBeforeRead;
};

}  // namespace configui
