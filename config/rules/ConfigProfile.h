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

// The remembered COM port number; 0 when the profile has none. A profile that
// is there but cannot be read (no permission, not a regular file, too large)
// gives 0 too, and `problem` says which file and why.
int loadCommPort(const std::string& path = profilePath(), std::string* problem = nullptr);

// Stores the number, keeping anything else the file holds. False, with
// `problem` saying why, when it could not be stored. A profile that cannot be
// read is never written over: what it holds may matter to its owner.
bool saveCommPort(int commPort, const std::string& path = profilePath(),
                  std::string* problem = nullptr);

}  // namespace configui
