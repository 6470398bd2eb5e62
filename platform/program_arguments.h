// The program's command line as the program reads it: its arguments after
// its own name, in UTF-8 whatever the system's code page.
#pragma once

#include <string>
#include <vector>

namespace kestrova::platform {

/// The arguments after the program's name. ARGC and ARGV are main's; a
/// system that keeps the command line in UTF-16 gives it from there.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace kestrova::platform
