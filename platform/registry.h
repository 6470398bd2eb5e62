// The Windows registry as the setup uses it: two hives (the machine-wide one
// and the current user's) with HKEY_CLASSES_ROOT standing for
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes, as it does for an administrator.
//
// Key paths use "\" between names (a leading or trailing "\" is ignored);
// key and value names are compared without regard to letter case and keep
// the case they were created with. The value name "" is the key's default.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrova::platform {

enum class RootKey { LocalMachine, CurrentUser, ClassesRoot };

enum class ValueKind { String, Dword };

struct RegistryValue {
  ValueKind kind = ValueKind::String;
  std::string text;    // REG_SZ, UTF-8
  uint32_t dword = 0;  // REG_DWORD

  static RegistryValue String(std::string s) { return {ValueKind::String, std::move(s), 0}; }
  static RegistryValue Dword(uint32_t d) { return {ValueKind::Dword, {}, d}; }
  bool operator==(const RegistryValue&) const = default;
};

/// Raised when a hive cannot be read or written: a hive file that cannot be
/// parsed, a file that cannot be locked, no right to write the hive.
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The registry. Absent keys and values are ordinary results (false,
/// nullopt); only a hive that cannot be used raises RegistryError.
class Registry {
 public:
  virtual ~Registry() = default;

  virtual bool KeyExists(RootKey root, const std::string& key) = 0;
  /// Creates the key with its missing parents (an existing key is kept).
  virtual void CreateKey(RootKey root, const std::string& key) = 0;
  virtual std::optional<RegistryValue> ReadValue(RootKey root, const std::string& key,
                                                 const std::string& name) = 0;
  /// Writes the value; the key and its parents are created when missing.
  virtual void WriteValue(RootKey root, const std::string& key, const std::string& name,
                          const RegistryValue& value) = 0;
  /// False when the key or the value does not exist.
  virtual bool DeleteValue(RootKey root, const std::string& key, const std::string& name) = 0;
  /// Names as stored, in the hive's order (sorted without regard to case).
  virtual std::vector<std::string> ValueNames(RootKey root, const std::string& key) = 0;
  virtual std::vector<std::string> SubkeyNames(RootKey root, const std::string& key) = 0;
  /// Deletes the key with its whole subtree; false when it does not exist.
  virtual bool DeleteKeyTree(RootKey root, const std::string& key) = 0;
  /// Deletes a key that has no subkeys; false when it is missing or has subkeys.
  virtual bool DeleteKey(RootKey root, const std::string& key) = 0;
  /// True when this process may write the hive (the machine hive needs it
  /// for the service control manager's full rights).
  virtual bool CanWrite(RootKey root) = 0;
};

/// Reads a REG_SZ value; nullopt when the key or value is missing or not a string.
std::optional<std::string> ReadString(Registry& registry, RootKey root, const std::string& key,
                                      const std::string& name);

}  // namespace kestrova::platform
