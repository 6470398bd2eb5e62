// The file and folder names Windows refuses, so that the machine refuses
// them as Windows does instead of making an ordinary file of the name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::platform {

/// True when Windows refuses NAME (one component of a path, UTF-8) as the
/// name of a file or folder: a device name ("CON", "PRN", "AUX", "NUL",
/// "COM0" to "COM9", "LPT0" to "LPT9" and the superscript "COM¹" ... "LPT³"),
/// alone or before an extension ("AUX.txt", "nul .tar.gz"), in any letter
/// case; a name ending in a dot or a space; a name holding one of
/// < > : " / \ | ? * or a control character; an empty name.
bool WindowsRefusesName(std::string_view name);

/// Splits the Windows path PATH into its drive letter (lower case, 'c' when
/// none is named) and its components, resolving "." and ".." (never above
/// the drive).
void SplitWindowsPath(std::string_view path, char& drive, std::vector<std::string>& parts);

/// A name Windows refuses names nothing on the machine either: it stands as
/// a component longer than any name a file system takes (255), so that
/// every operation on the path fails (looking it up, making, opening,
/// removing) and nothing lands in an ordinary folder or reaches a device.
std::string RefusedComponent(const std::string& name);

}  // namespace kestrova::platform
