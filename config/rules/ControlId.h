// The controls of the main window by their dialog IDs, as its template and its
// accessibility names know them. The window, its rules and their tests use
// them; the device link never does.
#pragma once

namespace configui {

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

// A combo box with nothing chosen.
inline constexpr int kNoSelection = -1;

}  // namespace configui
