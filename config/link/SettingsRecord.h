// The settings a device keeps, as values: what the settings, timers and name
// requests carry, and the one table of the factory settings.
#pragma once

#include <string>

namespace devicelink {

// A mode that names no choice (a mode combo box with nothing chosen).
inline constexpr int kNoChoice = -1;

// How a relay output switches: its contact at rest, and whether it holds once
// switched until the device is reset.
struct RelayContact {
    bool normallyClosed = true;
    bool latching = false;
    bool operator==(const RelayContact&) const = default;
};

struct SettingsRecord {
    // The timers request.
    int address = 2;
    int retrig = 0;     // seconds; 0 is off
    int backStop = 15;  // minutes
    int run = 10;       // seconds
    // The two name requests: up to 16 characters of the PC's code page.
    std::string name;
    // The settings request: the modes as the device numbers them (the items
    // of the window's mode combo boxes, in order; kNoChoice for none) ...
    int auxOut = 0;
    int auxIn = 1;
    int mainFault = 0;
    int trigRelay = 0;
    int fanControl = 1;
    // ... the three relay contacts ...
    RelayContact auxOutContact;
    RelayContact mainFaultContact;
    RelayContact trigRelayContact;
    // ... and the options.
    bool voltageApplied = true;  // the input polarity: active with voltage applied
    bool powerSave = false;
    bool faultSuppress = false;

    bool operator==(const SettingsRecord&) const = default;
};

// The factory settings, which start-up and Set Defaults show.
inline SettingsRecord factorySettings() {
    SettingsRecord settings;
    settings.name = "Insert name here";
    return settings;
}

// The machine name the window remembers until a device's is read or a Write
// sends one (the settings report shows it as it is).
inline constexpr char kNameBeforeRead[] = "Insert Name Here";

}  // namespace devicelink
