#include "install/registry_tree.h"

#include "platform/facilities.h"
#include "platform/registry_tree.h"

namespace kestrova::install {

using platform::RegistryError;

bool UsunKluczRejestru(platform::RootKey root, const std::string& key) {
  platform::Registry* registry = platform::Os().registry;
  // An empty path names the root key itself, which is never cleared.
  if (!registry || platform::SplitKeyPath(key).empty()) return false;
  try {
    if (registry->DeleteKeyTree(root, key)) return true;
  } catch (const RegistryError&) {
    // Fall through to clearing what can be cleared.
  }
  try {
    if (!registry->KeyExists(root, key)) return false;
    std::vector<std::string> subkeys = registry->SubkeyNames(root, key);
    if (subkeys.empty()) return false;
    for (const std::string& name : registry->ValueNames(root, key)) {
      try {
        registry->DeleteValue(root, key, name);
      } catch (const RegistryError&) {
      }
    }
    std::string prefix = key;
    if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
    for (const std::string& subkey : subkeys) UsunKluczRejestru(root, prefix + subkey);
  } catch (const RegistryError&) {
    // A hive that cannot be read leaves the key as it is.
  }
  return false;
}

}  // namespace kestrova::install
