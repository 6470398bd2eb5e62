// The installation directory as the person types or picks it on the
// shortcuts-and-directory page: completed with its final "\" and refused
// with a reason when it cannot be an installation directory at all.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrova::app {

/// PATH with surrounding blanks removed and a final "\" added when it lacks one.
std::string InstallFolderWithBackslash(const std::string& path);

/// Why PATH (as completed above) cannot be an installation directory on a
/// machine with the drives DRIVES ("C:\", ...): empty, not a full path with
/// a drive letter, a drive that does not exist, or a character Windows does
/// not allow in a name. nullopt when it can be one.
std::optional<std::string> InstallFolderProblem(const std::string& path,
                                                const std::vector<std::string>& drives);

}  // namespace kestrova::app
