// The folders of the machine as a folder picker shows them: its drives as
// the roots and, below each folder, the folders in it. Only what lies on
// the machine is offered: links are never followed, so nothing outside its
// drives can be reached.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::platform {

/// The machine's drives as Windows roots ("C:\", "D:\", ...), in letter order.
std::vector<std::string> MachineDrives();

/// The names of the folders in the folder WINDOWS_PATH (links left out),
/// sorted ignoring letter case; empty when it cannot be read.
std::vector<std::string> SubfolderNames(std::string_view windowsPath);

}  // namespace kestrova::platform
