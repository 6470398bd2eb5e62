// A new machine root is set up as a fresh Windows machine is: the registry
// values the setup reads about the system (program-files folder, the shell's
// special folders, the user's proxy switch) and the folders they name.
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/registry.h"

namespace kestrova::platform {

/// Where the shell publishes its special folders, in both hives.
inline constexpr const char* kShellFoldersKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
/// Holds "ProgramFilesDir" in the machine hive.
inline constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
/// The current user's system proxy ("ProxyEnable", "ProxyServer").
inline constexpr const char* kInternetSettingsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

/// One value a fresh machine holds.
struct MachineDefault {
  RootKey root;
  std::string key;
  std::string name;
  RegistryValue value;
};

/// The values of a fresh machine for the user LOGIN, in the order they are
/// set up.
std::vector<MachineDefault> FreshMachineValues(const std::string& login);

/// Adds to MACHINE whatever of a fresh machine is missing: the values of
/// FreshMachineValues, the folders the special-folder values name (as they
/// now stand, so a folder moved by the user is honoured), the two Quick
/// Launch folders, the user profile C:\Users\<login>\ and the temporary
/// directory. Nothing present is overwritten; a hive that may not be
/// written keeps what it has. Raises RegistryError when a hive cannot be
/// read.
void SetUpMachine(const Machine& machine, Registry& registry, const std::string& login);

/// SetUpMachine for the user of this process (LoginName()).
void SetUpMachine(const Machine& machine, Registry& registry);

}  // namespace kestrova::platform
