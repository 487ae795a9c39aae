// The program's arguments as UTF-8, as every file name inside this software is.
// On Windows the C library's argv is in the ANSI code page and loses letters
// outside it (a HEX file in a folder named in Cyrillic): the wide command line
// is read instead.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's name.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace platform
