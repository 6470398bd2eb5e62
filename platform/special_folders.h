// Special folders of the machine as the shell knows them (CSIDL_APPDATA,
// CSIDL_COMMON_APPDATA, CSIDL_DESKTOP, ...), and the temporary directory.
// Windows paths.
#pragma once

#include <optional>
#include <string>

#include "platform/registry.h"

namespace kestrova::platform {

/// The user's login name (the profile is C:\Users\<login>\).
std::string LoginName();

/// The "Shell Folders" value NAME of the hive ROOT ("AppData", "Desktop",
/// "Start Menu", "Programs" of the user; "Common AppData", "Common Desktop",
/// "Common Start Menu", "Common Programs" of the machine), without a
/// trailing "\"; nullopt when it cannot be read. A value found missing sets
/// the machine up again (as on first use) before it is read once more.
/// Raises RegistryError when the hive cannot be used.
std::optional<std::string> ShellFolder(RootKey root, const std::string& name);

/// The temporary directory as GetTempPathW gives it (ends with "\"):
/// C:\Users\<login>\AppData\Local\Temp\.
std::string GetTempPathW();

}  // namespace kestrova::platform
