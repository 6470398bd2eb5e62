// Special folders of the machine, read from the "Shell Folders" values of
// the two hives, and the temporary directory. Windows paths; each ends with
// "\" as the setup uses them.
#pragma once

#include <string>

namespace kestrova::platform {

/// The user's login name (the profile is C:\Users\<login>\).
std::string LoginName();

/// A "Shell Folders" value of the current user ("AppData", "Desktop",
/// "Start Menu", "Programs"), with a trailing "\"; "\" alone when it cannot
/// be read, so that callers end up on the current drive as on Windows.
std::string GetUserPath(const std::string& folderName);
/// A "Shell Folders" value of the machine ("Common AppData", ...).
std::string GetAllUserPath(const std::string& folderName);
/// The current user's desktop folder.
std::string GetDesktopPath();

/// The temporary directory as GetTempPathW gives it (ends with "\"):
/// C:\Users\<login>\AppData\Local\Temp\.
std::string GetTempPathW();

}  // namespace kestrova::platform
