// The Windows registry behind Registry: the keys of the two hives in the
// 32-bit view, which is what a 32-bit program of the product sees on
// 64-bit Windows as well (HKLM\SOFTWARE\Wow6432Node there).
#pragma once

#include "platform/registry.h"

namespace kestrova::platform {

/// Access denied on a key raises RegistryError "Access denied: <key> cannot
/// be written" (or read, deleted); any other failure names the key and the
/// system's text of the error.
class Win32Registry : public Registry {
 public:
  bool KeyExists(RootKey root, const std::string& key) override;
  void CreateKey(RootKey root, const std::string& key) override;
  std::optional<RegistryValue> ReadValue(RootKey root, const std::string& key,
                                         const std::string& name) override;
  void WriteValue(RootKey root, const std::string& key, const std::string& name,
                  const RegistryValue& value) override;
  bool DeleteValue(RootKey root, const std::string& key, const std::string& name) override;
  std::vector<std::string> ValueNames(RootKey root, const std::string& key) override;
  std::vector<std::string> SubkeyNames(RootKey root, const std::string& key) override;
  bool DeleteKeyTree(RootKey root, const std::string& key) override;
  bool DeleteKey(RootKey root, const std::string& key) override;
  bool CanWrite(RootKey root) override;
};

}  // namespace kestrova::platform
