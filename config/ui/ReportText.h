// The texts of the two report files: the event list and the settings report.
// Lines end with "\n" here; the file writer stores each as CR LF.
#pragma once

#include <string>
#include <vector>

#include "DialogControls.h"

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

// The numbers come from the fields (the values last exchanged), not from the
// edits' texts; the rest from the controls as they stand.
SettingsReportValues readReportValues(const devicelink::DialogControls& window,
                                      const devicelink::DialogFields& fields);

// The seventeen lines of the settings report.
std::string buildSettingsReport(const SettingsReportValues& values);

// Every entry of a list control, in order.
std::vector<std::string> listEntries(const devicelink::DialogControls& window,
                                     devicelink::ControlId list);

}  // namespace configui
