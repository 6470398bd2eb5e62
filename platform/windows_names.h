// The file and folder names Windows refuses, so that the machine refuses
// them as Windows does instead of making an ordinary file of the name.
#pragma once

#include <string_view>

namespace kestrova::platform {

/// True when Windows refuses NAME (one component of a path, UTF-8) as the
/// name of a file or folder: a device name ("CON", "PRN", "AUX", "NUL",
/// "COM0" to "COM9", "LPT0" to "LPT9" and the superscript "COM¹" ... "LPT³"),
/// alone or before an extension ("AUX.txt", "nul .tar.gz"), in any letter
/// case; a name ending in a dot or a space; a name holding one of
/// < > : " / \ | ? * or a control character; an empty name.
bool WindowsRefusesName(std::string_view name);

}  // namespace kestrova::platform
