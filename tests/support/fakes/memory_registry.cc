/*
 * Holds two registry hives as trees in memory and logs the changes asked of them. The public
 * changing calls go through Record, which logs first and then runs the base class's operation;
 * that reaches the trees through ReadHive and ChangeHive, where the broken and read-only states
 * are enforced. One recursive mutex guards the hives and the log, because ChangeHive locks it
 * again while Record still holds it.
 */
#include "support/fakes/memory_registry.h"

namespace kestrova::platform {
namespace {

const char* HiveName(Hive hive) {
  return hive == Hive::Machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

}  // namespace

template <typename Run>
auto MemoryRegistry::Record(Change change, Run run) -> decltype(run()) {
  std::lock_guard lock(mutex_);
  changes_.push_back(std::move(change));
  // An index stays valid if the vector grows during run(), where a reference could dangle.
  size_t index = changes_.size() - 1;
  try {
    return run();
  } catch (const RegistryError&) {
    changes_[index].refused = true;
    throw;
  }
}

void MemoryRegistry::CreateKey(RootKey root, const std::string& key) {
  Record({Operation::CreateKey, root, key, {}, std::nullopt},
         [&] { TreeRegistry::CreateKey(root, key); });
}

void MemoryRegistry::WriteValue(RootKey root, const std::string& key, const std::string& name,
                                const RegistryValue& value) {
  Record({Operation::WriteValue, root, key, name, value},
         [&] { TreeRegistry::WriteValue(root, key, name, value); });
}

bool MemoryRegistry::DeleteValue(RootKey root, const std::string& key, const std::string& name) {
  return Record({Operation::DeleteValue, root, key, name, std::nullopt},
                [&] { return TreeRegistry::DeleteValue(root, key, name); });
}

bool MemoryRegistry::DeleteKeyTree(RootKey root, const std::string& key) {
  return Record({Operation::DeleteKeyTree, root, key, {}, std::nullopt},
                [&] { return TreeRegistry::DeleteKeyTree(root, key); });
}

bool MemoryRegistry::DeleteKey(RootKey root, const std::string& key) {
  return Record({Operation::DeleteKey, root, key, {}, std::nullopt},
                [&] { return TreeRegistry::DeleteKey(root, key); });
}

// Asks without recording anything; a broken hive counts as not writable even if its writable flag
// is set.
bool MemoryRegistry::CanWrite(RootKey root) {
  std::lock_guard lock(mutex_);
  const HiveState& state = State(HiveOf(root));
  return state.writable && !state.broken;
}

void MemoryRegistry::SetWritable(RootKey root, bool writable) {
  std::lock_guard lock(mutex_);
  State(HiveOf(root)).writable = writable;
}

void MemoryRegistry::SetBroken(RootKey root, bool broken) {
  std::lock_guard lock(mutex_);
  State(HiveOf(root)).broken = broken;
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on changing
// the registry.
std::vector<MemoryRegistry::Change> MemoryRegistry::Changes() const {
  std::lock_guard lock(mutex_);
  return changes_;
}

void MemoryRegistry::ClearChanges() {
  std::lock_guard lock(mutex_);
  changes_.clear();
}

// Goes through WriteValue, so a preset is logged too and needs a writable hive; call ClearChanges
// afterwards to see only later changes.
void MemoryRegistry::Set(RootKey root, const std::string& key, const std::string& name,
                         const std::string& text) {
  WriteValue(root, key, name, RegistryValue::String(text));
}

void MemoryRegistry::ReadHive(Hive hive, const std::function<void(const RegistryTree&)>& reader) {
  std::lock_guard lock(mutex_);
  HiveState& state = State(hive);
  if (state.broken) throw RegistryError(std::string("The hive ") + HiveName(hive) + " is broken");
  reader(state.tree);
}

void MemoryRegistry::ChangeHive(Hive hive, const std::function<bool(RegistryTree&)>& changer) {
  std::lock_guard lock(mutex_);
  HiveState& state = State(hive);
  // Tested before the writable flag, so a hive that is both broken and read-only reports that it
  // is broken.
  if (state.broken) throw RegistryError(std::string("The hive ") + HiveName(hive) + " is broken");
  if (!state.writable) {
    throw RegistryError(std::string("Access denied to the hive ") + HiveName(hive));
  }
  changer(state.tree);
}

}  // namespace kestrova::platform
