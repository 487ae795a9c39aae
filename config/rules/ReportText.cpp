/*
 * Formats device settings as a plain-text configuration report and joins event list entries into
 * text. Values reach SettingsReportValues by two routes. readReportValues takes what the window
 * shows, including the typed machine name and each combo's own text. reportValuesOf takes a
 * settings record and looks the mode texts up through ModeChoices. Both routes go through
 * fromSettings, and buildSettingsReport then writes one line per value.
 */
#include "ReportText.h"

#include <functional>

#include "Frames.h"
#include "ModeChoices.h"

namespace configui {

bool isContinuationEntry(const std::string& entry) {
    // An entry is a continuation when its second character is '*'; entries shorter than two
    // characters never are.
    return entry.size() >= 2 && entry[1] == '*';
}

std::string buildEventListText(const std::vector<std::string>& entries) {
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += entries[i];
        // A following continuation stays on the same line after ten blanks; {"A", "x*B", "C"}
        // gives "A" plus ten blanks, then "x*B\nC\n". The last entry ends with a newline.
        const bool detailFollows = i + 1 < entries.size() && isContinuationEntry(entries[i + 1]);
        text += detailFollows ? "          " : "\n";
    }
    return text;
}

namespace {

// The values of the settings record, with the texts of its modes.
SettingsReportValues fromSettings(const devicelink::SettingsRecord& settings,
                                  std::optional<int> statusByte,
                                  const std::function<std::string(ControlId)>& choiceText) {
    SettingsReportValues v;
    v.machineName = settings.name;
    v.address = settings.address;
    v.retrig = settings.retrig;
    v.backStop = settings.backStop;
    v.run = settings.run;
    v.voltageApplied = settings.voltageApplied;
    v.powerSave = settings.powerSave;
    // Without a status byte both flags read false, so the report shows "System Fault" and "Fluid
    // Low".
    v.systemOk = statusByte && (*statusByte & devicelink::StatusByte::kSysOk) != 0;
    v.fluidOk = statusByte && (*statusByte & devicelink::StatusByte::kLowOk) != 0;
    // Mode texts come only through choiceText, so fromSettings does not depend on whether they
    // come from the window or from a record.
    v.auxIn = choiceText(ControlId::AuxInMode);
    v.faultSuppress = settings.faultSuppress;
    v.auxOut = choiceText(ControlId::AuxOutMode);
    v.auxOutNormallyClosed = settings.auxOutContact.normallyClosed;
    v.auxOutLatching = settings.auxOutContact.latching;
    v.mainFault = choiceText(ControlId::MainFaultMode);
    v.mainFaultNormallyClosed = settings.mainFaultContact.normallyClosed;
    v.mainFaultLatching = settings.mainFaultContact.latching;
    v.fanControl = choiceText(ControlId::FanMode);
    v.trigRelay = choiceText(ControlId::TrigRelayMode);
    v.trigRelayNormallyClosed = settings.trigRelayContact.normallyClosed;
    v.trigRelayLatching = settings.trigRelayContact.latching;
    return v;
}

}  // namespace

SettingsReportValues readReportValues(const WindowView& window, std::optional<int> statusByte) {
    // The window's settings are copied so that the name field's current text can replace the name
    // without changing the window's copy.
    devicelink::SettingsRecord shown = window.shownSettings();
    shown.name = window.fields().machineName;
    return fromSettings(shown, statusByte,
                        [&window](ControlId combo) { return window.choiceText(combo); });
}

SettingsReportValues reportValuesOf(const devicelink::SettingsRecord& settings,
                                    std::optional<int> statusByte) {
    return fromSettings(settings, statusByte, [&settings](ControlId combo) {
        // The record's mode number becomes item text; a number outside the combo's list gives
        // empty text.
        return modeChoiceText(combo, modeOf(settings, combo));
    });
}

std::string buildSettingsReport(const SettingsReportValues& v) {
    auto onOff = [](bool on) { return on ? "On" : "Off"; };
    // Aux Out puts its blanks before each word; the other two relays put one
    // blank on each side of the gap. Both read the same.
    auto auxContacts = [](bool normallyClosed, bool latching) {
        // Aux Out with N/O and non-latching contacts gives "  N/O  Non Latching".
        return std::string(normallyClosed ? "  N/C" : "  N/O") +
               (latching ? "  Latching" : "  Non Latching");
    };
    auto relayContacts = [](bool normallyClosed, bool latching) {
        // Main Fault and Trig Relay with N/C and latching contacts give "  N/C  Latching", the
        // same spacing as Aux Out.
        return std::string(normallyClosed ? "  N/C " : "  N/O ") +
               (latching ? " Latching" : " Non Latching");
    };

    std::string r;
    r += "KELO CONFIGURATION SETTINGS\n";
    r += "***************************\n";
    r += "Machine Name = " + v.machineName + "\n";
    // Numeric values are printed in decimal by std::to_string.
    r += "Machine Address = " + std::to_string(v.address) + "\n";
    r += "Retrig Timer = " + std::to_string(v.retrig) + "\n";
    r += "BackStop Timer = " + std::to_string(v.backStop) + "\n";
    r += "Run Timer = " + std::to_string(v.run) + "\n";
    r += std::string("Input Polarity = ") +
         (v.voltageApplied ? "Voltage Applied" : "Voltage Removed") + "\n";
    r += std::string("Power Save = ") + onOff(v.powerSave) + "\n";
    r += std::string("System Status = ") + (v.systemOk ? "System Ok" : "System Fault") + "\n";
    r += std::string("Fluid Status = ") + (v.fluidOk ? "Fluid Ok" : "Fluid Low") + "\n";
    r += "Aux In = " + v.auxIn + "\n";
    r += std::string("Fault Suppress = ") + onOff(v.faultSuppress) + "\n";
    // For example, "Aux Out = MainsOk  N/O  Non Latching".
    r += "Aux Out = " + v.auxOut + auxContacts(v.auxOutNormallyClosed, v.auxOutLatching) + "\n";
    r += "Main Fault = " + v.mainFault +
         relayContacts(v.mainFaultNormallyClosed, v.mainFaultLatching) + "\n";
    r += "Fan Control = " + v.fanControl + "\n";
    r += "Trig Relay = " + v.trigRelay +
         relayContacts(v.trigRelayNormallyClosed, v.trigRelayLatching) + "\n";
    // Every line, including the last, ends with a newline.
    return r;
}

}  // namespace configui
