// The program's profile: one remembered value, the COM port number, in
// "Kelo Configuration.ini" in the user's configuration folder:
//
//   [Kelo Config]
//   Comm Port=3
#pragma once

#include <string>

namespace configui {

inline constexpr char kProfileSection[] = "Kelo Config";
inline constexpr char kCommPortEntry[] = "Comm Port";

// The profile file in the configuration folder ($XDG_CONFIG_HOME/kelo).
std::string profilePath();

// The remembered COM port number; 0 when the profile has none.
int loadCommPort(const std::string& path = profilePath());

// Stores the number, keeping anything else the file holds. False when the
// file could not be written.
bool saveCommPort(int commPort, const std::string& path = profilePath());

}  // namespace configui
