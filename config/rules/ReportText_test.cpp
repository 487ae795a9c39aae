/*
 * Tests the builders of the two report texts: the event list, where detail entries join the event
 * before them, and the settings report, built from values read off an in-memory window. Each
 * settings test starts from a window that shows the factory settings, and its numbers come from
 * the window's fields, not from what is typed in the edits.
 */
#include "ReportText.h"

#include <gtest/gtest.h>

#include "Frames.h"
#include "SettingsRules.h"
#include "testing/MemoryWindow.h"

namespace configui {
namespace {

using configui::ControlId;

TEST(EventListText, GroupsEachEventWithItsDetailLines) {
    const std::string tenBlanks(10, ' ');
    struct Case {
        std::vector<std::string> entries;
        std::string text;
    };
    // Whether an entry ends with ten blanks depends only on the entry after it: in {"A", "*** d1",
    // "B"}, "A" is followed by a detail and gets blanks, and "*** d1" is followed by "B" and gets
    // a line end.
    const Case cases[] = {
        {{}, ""},
        {{"A"}, "A\n"},
        {{"A", "B"}, "A\nB\n"},
        {{"A", "*** d1", "*** d2"}, "A" + tenBlanks + "*** d1" + tenBlanks + "*** d2\n"},
        {{"A", "*** d1", "B"}, "A" + tenBlanks + "*** d1\nB\n"},
        // Only the second character decides; a one-character entry never continues.
        {{"A", "x*y", "*"}, "A" + tenBlanks + "x*y\n*\n"},
        {{"*** orphan", "B"}, "*** orphan\nB\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buildEventListText(c.entries), c.text);
    }
}

using testing::MemoryWindow;

// The window as it stands right after start-up.
MemoryWindow startUpWindow() {
    // The fields already hold the factory numbers from their initializers; showSettings fills only
    // the name, modes, contacts and options.
    MemoryWindow window;
    window.showSettings(devicelink::factorySettings());
    return window;
}

TEST(SettingsReport, AfterStartUpShowsTheSeventeenDefaultLines) {
    MemoryWindow window = startUpWindow();
    // With no status byte both lamps read off, which is why the report below says "System Fault"
    // and "Fluid Low".
    const std::string report = buildSettingsReport(readReportValues(window, std::nullopt));
    EXPECT_EQ(report,
              "KELO CONFIGURATION SETTINGS\n"
              "***************************\n"
              "Machine Name = Insert Name Here\n"
              "Machine Address = 2\n"
              "Retrig Timer = 0\n"
              "BackStop Timer = 15\n"
              "Run Timer = 10\n"
              "Input Polarity = Voltage Applied\n"
              "Power Save = Off\n"
              "System Status = System Fault\n"
              "Fluid Status = Fluid Low\n"
              "Aux In = SAI\n"
              "Fault Suppress = Off\n"
              "Aux Out = MainsOk  N/C  Non Latching\n"
              "Main Fault = No AC  N/C  Non Latching\n"
              "Fan Control = Fast With Set\n"
              "Trig Relay = Smoke Active  N/C  Non Latching\n");
}

TEST(SettingsReport, ShowsTheOtherTextOfEachPair) {
    MemoryWindow window = startUpWindow();
    // A reference, so the changes below reach what the window shows and what readReportValues
    // reads back.
    devicelink::SettingsRecord& shown = window.settings();
    shown.voltageApplied = false;
    shown.powerSave = true;
    shown.faultSuppress = true;
    // The expected lines below require N/O and Latching for all three relays after this
    // assignment.
    for (devicelink::RelayContact* contact :
         {&shown.auxOutContact, &shown.mainFaultContact, &shown.trigRelayContact}) {
        *contact = {false, true};
    }
    // The report copies the combo box's text as it stands, so even text that is not an item
    // appears in the Aux Out line.
    window.setChoiceText(ControlId::AuxOutMode, "typed by hand");
    window.fields().machineName = "Depot";
    window.fields().retrig = 55;
    // Both bits set turn the two lamps to "System Ok" and "Fluid Ok".
    const int sysOkAndLowOk = devicelink::StatusByte::kSysOk | devicelink::StatusByte::kLowOk;

    const std::string report = buildSettingsReport(readReportValues(window, sysOkAndLowOk));
    for (const char* line :
         {"Machine Name = Depot\n", "Retrig Timer = 55\n", "Input Polarity = Voltage Removed\n",
          "Power Save = On\n", "System Status = System Ok\n", "Fluid Status = Fluid Ok\n",
          "Fault Suppress = On\n", "Aux Out = typed by hand  N/O  Latching\n",
          "Main Fault = No AC  N/O  Latching\n", "Trig Relay = Smoke Active  N/O  Latching\n"}) {
        // Each line is looked for on its own, so their order is not checked; the line is streamed
        // so a failure names it.
        EXPECT_NE(report.find(line), std::string::npos) << line;
    }
}

TEST(SettingsReport, NumbersComeFromTheFieldsNotFromTheEdits) {
    MemoryWindow window = startUpWindow();
    // Only the edit changes; the Run field keeps 10 until an exchange copies the text into it.
    window.setFieldText(ControlId::Run, "45");  // typed, not yet exchanged
    const std::string report = buildSettingsReport(readReportValues(window, std::nullopt));
    EXPECT_NE(report.find("Run Timer = 10\n"), std::string::npos);
}

}  // namespace
}  // namespace configui
