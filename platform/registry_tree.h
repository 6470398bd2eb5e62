// The key/value tree of one registry hive, and a Registry built on two such
// trees: the in-memory fake and the hive files share it, so that both answer
// every operation (letter case, sorting, HKEY_CLASSES_ROOT) the same way.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace kestrova::platform {

/// The two hives of the machine; HKEY_CLASSES_ROOT lies in the machine hive.
enum class Hive { Machine, User };

/// A key path split into names ("\" separates; empty names are dropped).
using KeyPath = std::vector<std::string>;

KeyPath SplitKeyPath(std::string_view key);
std::string JoinKeyPath(const KeyPath& path);

/// Windows' limits on keys: a key name holds at most 255 characters
/// (UTF-16 code units) and a key lies at most 512 levels below the top of
/// its hive. No key beyond them is made or read.
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxKeyDepth = 512;

/// Raises RegistryError naming the limit when PATH (from the top of a hive)
/// breaks one of them.
void CheckKeyLimits(const KeyPath& path);

/// Where KEY of ROOT lives: its hive and its path from the top of the hive.
struct HiveLocation {
  Hive hive;
  KeyPath path;
};
HiveLocation Locate(RootKey root, const std::string& key);
Hive HiveOf(RootKey root);

/// One key: its values and subkeys, each found by its case-folded name and
/// kept with the name it was created with. Maps keep them in the hive's
/// order, sorted without regard to case. A node frees its subtree level by
/// level, so a tree of any depth is freed without deep recursion.
struct RegistryKeyNode {
  RegistryKeyNode() = default;
  RegistryKeyNode(RegistryKeyNode&&) noexcept = default;
  RegistryKeyNode& operator=(RegistryKeyNode&&) noexcept = default;
  ~RegistryKeyNode();

  std::string name;
  std::map<std::string, std::pair<std::string, RegistryValue>> values;
  std::map<std::string, std::unique_ptr<RegistryKeyNode>> subkeys;
};

/// The tree of one hive. The top node stands for the hive's root key.
class RegistryTree {
 public:
  RegistryTree() = default;
  RegistryTree(RegistryTree&&) = default;
  RegistryTree& operator=(RegistryTree&&) = default;

  const RegistryKeyNode* Find(const KeyPath& path) const;
  RegistryKeyNode* Find(const KeyPath& path);
  /// The key at PATH, created with its missing parents; sets CREATED when
  /// any key was added.
  RegistryKeyNode& Create(const KeyPath& path, bool* created = nullptr);

  std::optional<RegistryValue> ReadValue(const KeyPath& path, const std::string& name) const;
  /// True when the value changed (or was added).
  bool WriteValue(const KeyPath& path, const std::string& name, const RegistryValue& value);
  bool DeleteValue(const KeyPath& path, const std::string& name);
  std::vector<std::string> ValueNames(const KeyPath& path) const;
  std::vector<std::string> SubkeyNames(const KeyPath& path) const;
  /// The hive's root key itself is never deleted.
  bool DeleteKeyTree(const KeyPath& path);
  bool DeleteKey(const KeyPath& path);

  const RegistryKeyNode& Top() const { return top_; }
  void Clear() { top_ = RegistryKeyNode{}; }

 private:
  RegistryKeyNode top_;
};

/// A Registry that keeps each hive as a RegistryTree and leaves to the
/// subclass how a hive is reached (kept in memory, or loaded from and saved
/// to its file under a lock).
class TreeRegistry : public Registry {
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

 protected:
  /// Runs READER on the current tree of HIVE; raises RegistryError when the
  /// hive cannot be read.
  virtual void ReadHive(Hive hive, const std::function<void(const RegistryTree&)>& reader) = 0;
  /// Runs CHANGER on the tree of HIVE and keeps the result when it returns
  /// true; raises RegistryError when the hive cannot be read or written.
  virtual void ChangeHive(Hive hive, const std::function<bool(RegistryTree&)>& changer) = 0;
};

}  // namespace kestrova::platform
