// The release of Kelo Configuration, as its window's caption gives it. The
// command-line tool is part of the same release and reports the same.
#pragma once

namespace configui {

inline constexpr char kConfigVersion[] = "1v3";

}  // namespace configui
