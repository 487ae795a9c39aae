// The texts of the two report files: the event list and the settings report.
// Lines end with "\n" here; the file writer stores each as CR LF.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SettingsRecord.h"
#include "WindowView.h"

namespace configui {

// A detail entry of the event list ("*** ...") continues the event before it.
bool isContinuationEntry(const std::string& entry);

// One file line per event: an entry followed by a continuation entry is
// followed by ten blanks, every other entry by a line end.
std::string buildEventListText(const std::vector<std::string>& entries);

// What the settings report shows, as the window holds it.
struct SettingsReportValues {
    std::string machineName;
    int address = 0;
    int retrig = 0;
    int backStop = 0;
    int run = 0;
    bool voltageApplied = false;
    bool powerSave = false;
    bool systemOk = false;
    bool fluidOk = false;  // the "LowOk" indicator
    std::string auxIn;
    bool faultSuppress = false;
    std::string auxOut;
    bool auxOutNormallyClosed = false;
    bool auxOutLatching = false;
    std::string mainFault;
    bool mainFaultNormallyClosed = false;
    bool mainFaultLatching = false;
    std::string fanControl;
    std::string trigRelay;
    bool trigRelayNormallyClosed = false;
    bool trigRelayLatching = false;
};

// The window's values: the numbers from the fields (the values last
// exchanged) and the name it remembers, the modes, contacts and options as
// the controls show them. The status lamps follow `statusByte` (all off
// before the first status reply).
SettingsReportValues readReportValues(const WindowView& window, std::optional<int> statusByte);

// A device's settings as read, the modes by the texts of their items.
SettingsReportValues reportValuesOf(const devicelink::SettingsRecord& settings,
                                    std::optional<int> statusByte);

// The seventeen lines of the settings report.
std::string buildSettingsReport(const SettingsReportValues& values);

}  // namespace configui
