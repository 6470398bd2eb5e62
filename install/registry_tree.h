// Removal of a registry key with everything below it, as the uninstaller
// uses it for the document types and the uninstall entries.
#pragma once

#include <string>

#include "platform/registry.h"

namespace kestrova::install {

/// Deletes KEY of ROOT with its whole subtree; true when that succeeded.
/// When it does not (the key is missing, or the hive refuses the change),
/// an existing key with subkeys is cleared as far as it can be: its own
/// values are deleted and each subkey is treated the same way; the key
/// itself is not tried again and the result is false. Never raises.
bool UsunKluczRejestru(platform::RootKey root, const std::string& key);

}  // namespace kestrova::install
