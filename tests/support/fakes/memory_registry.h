// An in-memory registry for tests: it behaves as the hive files do and
// records every change asked of it. A hive can be made read-only (a user
// without the right to write it) or broken (every access raises, as a hive
// file that cannot be parsed does).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry_tree.h"

namespace kestrova::platform {

class MemoryRegistry : public TreeRegistry {
 public:
  enum class Operation { CreateKey, WriteValue, DeleteValue, DeleteKeyTree, DeleteKey };

  /// One change asked of the registry, as the caller named it.
  struct Change {
    Operation operation;
    RootKey root;
    std::string key;
    std::string name;                    // the value name, for value operations
    std::optional<RegistryValue> value;  // the value written
    bool refused = false;                // raised (read-only or broken hive)
  };

  void CreateKey(RootKey root, const std::string& key) override;
  void WriteValue(RootKey root, const std::string& key, const std::string& name,
                  const RegistryValue& value) override;
  bool DeleteValue(RootKey root, const std::string& key, const std::string& name) override;
  bool DeleteKeyTree(RootKey root, const std::string& key) override;
  bool DeleteKey(RootKey root, const std::string& key) override;
  bool CanWrite(RootKey root) override;

  /// Refuses (raises RegistryError on) every change of ROOT's hive when false.
  void SetWritable(RootKey root, bool writable);
  /// Raises RegistryError on every access to ROOT's hive while true.
  void SetBroken(RootKey root, bool broken);

  std::vector<Change> Changes() const;
  void ClearChanges();

  /// Writes a REG_SZ value (a shorthand for presetting a test's registry).
  void Set(RootKey root, const std::string& key, const std::string& name, const std::string& text);

 protected:
  void ReadHive(Hive hive, const std::function<void(const RegistryTree&)>& reader) override;
  void ChangeHive(Hive hive, const std::function<bool(RegistryTree&)>& changer) override;

 private:
  struct HiveState {
    RegistryTree tree;
    bool writable = true;
    bool broken = false;
  };
  HiveState& State(Hive hive) { return hive == Hive::Machine ? machine_ : user_; }
  // Records the change, runs it, and marks it refused when it raised.
  template <typename Run>
  auto Record(Change change, Run run) -> decltype(run());

  mutable std::recursive_mutex mutex_;
  HiveState machine_;
  HiveState user_;
  std::vector<Change> changes_;
};

}  // namespace kestrova::platform
