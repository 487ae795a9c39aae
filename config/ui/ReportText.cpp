/*
 * Builds the texts of the two report files. The event list is made from a list control's lines,
 * which listEntries reads. The settings report is made from a values struct: readReportValues
 * fills it from the window and the fields, and buildSettingsReport formats it. The usual order is
 * to read the values first and then build the text.
 */
#include "ReportText.h"

namespace configui {

using devicelink::ControlId;

bool isContinuationEntry(const std::string& entry) {
    // Only the second character is tested, so any entry with '*' there counts as a continuation. A
    // one-character entry never does.
    return entry.size() >= 2 && entry[1] == '*';
}

std::string buildEventListText(const std::vector<std::string>& entries) {
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += entries[i];
        // The blanks depend on the next entry. For {"A", "*** d", "B"} the text is "A" followed by
        // ten blanks, then "*** d\nB\n". The last entry always ends with a line end.
        const bool detailFollows = i + 1 < entries.size() && isContinuationEntry(entries[i + 1]);
        text += detailFollows ? "          " : "\n";
    }
    return text;
}

SettingsReportValues readReportValues(const devicelink::DialogControls& window,
                                      const devicelink::DialogFields& fields) {
    SettingsReportValues v;
    // The numbers come from the fields. Everything else comes from the controls, and a combo
    // contributes the text it shows.
    v.machineName = fields.machineName;
    v.address = fields.address;
    v.retrig = fields.retrig;
    v.backStop = fields.backStop;
    v.run = fields.run;
    v.voltageApplied = window.isChecked(ControlId::VoltageApplied);
    v.powerSave = window.isChecked(ControlId::PowerSaveOn);
    v.systemOk = window.isChecked(ControlId::SysOk);
    v.fluidOk = window.isChecked(ControlId::LowOk);
    v.auxIn = window.text(ControlId::AuxInMode);
    v.faultSuppress = window.isChecked(ControlId::FaultSuppressOn);
    v.auxOut = window.text(ControlId::AuxOutMode);
    v.auxOutNormallyClosed = window.isChecked(ControlId::AuxOutNormallyClosed);
    v.auxOutLatching = window.isChecked(ControlId::AuxOutLatching);
    v.mainFault = window.text(ControlId::MainFaultMode);
    v.mainFaultNormallyClosed = window.isChecked(ControlId::MainFaultNormallyClosed);
    v.mainFaultLatching = window.isChecked(ControlId::MainFaultLatching);
    v.fanControl = window.text(ControlId::FanMode);
    v.trigRelay = window.text(ControlId::TrigRelayMode);
    v.trigRelayNormallyClosed = window.isChecked(ControlId::TrigRelayNormallyClosed);
    v.trigRelayLatching = window.isChecked(ControlId::TrigRelayLatching);
    return v;
}

std::string buildSettingsReport(const SettingsReportValues& v) {
    auto onOff = [](bool on) { return on ? "On" : "Off"; };
    // Aux Out puts its blanks before each word; the other two relays put one
    // blank on each side of the gap. Both read the same.
    auto auxContacts = [](bool normallyClosed, bool latching) {
        // auxContacts(true, false) gives "  N/C  Non Latching", and relayContacts gives the same
        // characters by splitting the blanks on each side of the gap.
        return std::string(normallyClosed ? "  N/C" : "  N/O") +
               (latching ? "  Latching" : "  Non Latching");
    };
    auto relayContacts = [](bool normallyClosed, bool latching) {
        return std::string(normallyClosed ? "  N/C " : "  N/O ") +
               (latching ? " Latching" : " Non Latching");
    };

    std::string r;
    // The report has seventeen lines, the title and its row of stars among them. Each line ends in
    // "\n".
    r += "KELO CONFIGURATION SETTINGS\n";
    r += "***************************\n";
    r += "Machine Name = " + v.machineName + "\n";
    r += "Machine Address = " + std::to_string(v.address) + "\n";
    r += "Retrig Timer = " + std::to_string(v.retrig) + "\n";
    r += "BackStop Timer = " + std::to_string(v.backStop) + "\n";
    r += "Run Timer = " + std::to_string(v.run) + "\n";
    // Each boolean becomes one of two fixed words, for example systemOk false becomes "System
    // Fault".
    r += std::string("Input Polarity = ") +
         (v.voltageApplied ? "Voltage Applied" : "Voltage Removed") + "\n";
    r += std::string("Power Save = ") + onOff(v.powerSave) + "\n";
    r += std::string("System Status = ") + (v.systemOk ? "System Ok" : "System Fault") + "\n";
    r += std::string("Fluid Status = ") + (v.fluidOk ? "Fluid Ok" : "Fluid Low") + "\n";
    r += "Aux In = " + v.auxIn + "\n";
    r += std::string("Fault Suppress = ") + onOff(v.faultSuppress) + "\n";
    // A combo's text is followed by its contact words on the same line, for example "Aux Out =
    // MainsOk  N/C  Non Latching".
    r += "Aux Out = " + v.auxOut + auxContacts(v.auxOutNormallyClosed, v.auxOutLatching) + "\n";
    r += "Main Fault = " + v.mainFault +
         relayContacts(v.mainFaultNormallyClosed, v.mainFaultLatching) + "\n";
    r += "Fan Control = " + v.fanControl + "\n";
    r += "Trig Relay = " + v.trigRelay +
         relayContacts(v.trigRelayNormallyClosed, v.trigRelayLatching) + "\n";
    return r;
}

std::vector<std::string> listEntries(const devicelink::DialogControls& window,
                                     devicelink::ControlId list) {
    std::vector<std::string> entries;
    const int count = window.lineCount(list);
    // A negative count is treated as zero, so reserve gets no huge unsigned value and the loop
    // adds nothing.
    entries.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        entries.push_back(window.line(list, i));
    }
    return entries;
}

}  // namespace configui
