// A device's settings as a file: what `settings` writes and `apply` reads.
//
// Two forms carry the same keys, one per setting of the settings record:
// an INI file (section [Kelo Settings], "key = value", ";" or "#" starts a
// comment line) and a JSON object. Timers are decimal numbers, modes the texts
// of the window's mode items, contacts "N/C" or "N/O", the input polarity
// "Voltage Applied" or "Voltage Removed", the other switches on and off (INI)
// or true and false (JSON). Texts compare without regard to case. The name is
// written in double quotes in the INI form, so that its blanks stay.
//
// Reading refuses, with the line and the reason: a key it does not know, a
// key given twice or missing, a value of the wrong type, a value out of range
// (the window's own range messages and timer rules).
#pragma once

#include <optional>
#include <string>

#include "SettingsRecord.h"

namespace configcli {

enum class SettingsFormat { Ini, Json };

std::string settingsIni(const devicelink::SettingsRecord& settings);
std::string settingsJson(const devicelink::SettingsRecord& settings);

struct SettingsFileRefusal {
    int line = 0;  // 1-based; 0 when the file as a whole is meant
    std::string reason;
};

// Reads either form (JSON when the first thing in the file is "{").
std::optional<devicelink::SettingsRecord> readSettingsFile(const std::string& text,
                                                           SettingsFileRefusal& refusal);

// The settings in which `device` differs from `wanted`, one line each:
// "run: the file has 12, the device holds 10". Names compare as they go out:
// cut at 16 characters and filled with blanks.
std::string settingsDifferences(const devicelink::SettingsRecord& wanted,
                                const devicelink::SettingsRecord& device);

}  // namespace configcli
