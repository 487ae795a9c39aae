// The main window as the device link sees it: controls addressed by their dialog
// IDs, and the window's data fields with their exchange.
//
// The link code (frames, engine) reads and writes the window only through this
// interface. The Qt dialog implements it; tests use a small in-memory one.
// Texts are 8-bit characters of the PC's code page (Latin-1 here).
#pragma once

#include <string>

namespace devicelink {

enum class ControlId : int {
    Exit = 1,
    Address = 1002,
    Retrig = 1003,
    BackStop = 1004,
    Run = 1005,
    MonitorButton = 1007,
    BattOk = 1008,
    MainsOk = 1009,
    Ready = 1010,
    LowOk = 1013,
    FluidOk = 1014,
    SysOk = 1015,
    HtError = 1016,
    Heat = 1017,
    WriteButton = 1018,
    ReadButton = 1020,
    TransferProgress = 1021,
    FluidCalProgress = 1022,
    CommPort = 1024,
    ConnectButton = 1026,
    AuxOutNormallyClosed = 1027,
    AuxOutLatching = 1028,
    FluidCal = 1029,
    FaultSuppressOn = 1030,
    MainFaultNormallyClosed = 1031,
    MainFaultLatching = 1032,
    TrigRelayNormallyClosed = 1033,
    TrigRelayLatching = 1034,
    GetAllButton = 1041,
    SetDateButton = 1042,
    AuxOutMode = 1045,
    FanMode = 1046,
    SaveAllButton = 1050,
    HelpButton = 1051,
    AuxInMode = 1052,
    EventList = 1055,
    RemoteCombo = 1057,
    VoltageApplied = 1058,
    MachineName = 1059,
    SetDefaultsButton = 1060,
    MainFaultMode = 1061,
    TrigRelayMode = 1062,
    ClockText = 1063,
    ClearButton = 1065,
    SaveButton = 1066,
    PowerSaveOn = 1067,
    SetServiceButton = 1070,
    StatusLine = 1071,
    ServiceText = 1072,
};

// A combo box or list with nothing selected.
inline constexpr int kNoSelection = -1;

// The window's data fields bound to edits by the data exchange.
struct DialogFields {
    int address = 2;    // the Address field
    int retrig = 0;     // the Retrig field, seconds
    int run = 10;       // the Run field, seconds
    int commPort = 2;   // the COM field
    int backStop = 15;  // the Bk'Stop field, minutes
    std::string machineName = "Insert Name Here";
    int relayOptions = 0;  // contact flags of the last settings frame
};

class DialogControls {
public:
    virtual ~DialogControls() = default;

    virtual std::string text(ControlId id) const = 0;
    virtual void setText(ControlId id, const std::string& text) = 0;

    virtual bool isChecked(ControlId id) const = 0;  // check boxes and status indicators
    virtual void setChecked(ControlId id, bool checked) = 0;

    virtual int selection(ControlId id) const = 0;  // kNoSelection when none
    // An index beyond the list's length selects nothing.
    virtual void setSelection(ControlId id, int index) = 0;

    virtual int progress(ControlId id) const = 0;
    virtual void setProgress(ControlId id, int position) = 0;

    virtual void appendLine(ControlId list, const std::string& line) = 0;
    virtual int lineCount(ControlId list) const = 0;
    virtual std::string line(ControlId list, int index) const = 0;
    virtual void setTopLine(ControlId list, int index) = 0;
    virtual void clearLines(ControlId list) = 0;

    // The data fields, and their exchange with the edits. `writeFieldsToWindow`
    // sets the five edits from the fields without running their change handlers.
    virtual DialogFields& fields() = 0;
    virtual void writeFieldsToWindow() = 0;
};

}  // namespace devicelink
