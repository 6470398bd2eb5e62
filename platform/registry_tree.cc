/*
 * Keeps a hive in memory as a tree of keys and maps the Registry interface onto it. TreeRegistry
 * turns a root and a key name into a hive and a path with Locate, then passes a callback that
 * works on the tree to ReadHive or ChangeHive; a changing callback returns whether it altered
 * anything. Maps are keyed by the folded name while nodes and entries keep the name as created, so
 * each lookup goes through FoldCase. RegistryTree itself does not check the key limits; its
 * callers do so before they add keys.
 */
#include "platform/registry_tree.h"

#include <utility>

#include "platform/case_fold.h"
#include "platform/utf8.h"

namespace kestrova::platform {

KeyPath SplitKeyPath(std::string_view key) {
  KeyPath path;
  std::string part;
  for (char c : key) {
    if (c == '\\') {
      // Empty parts are dropped, so "\A\\B\" gives A and B. The clear() puts the moved-from string
      // back into a known state.
      if (!part.empty()) path.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) path.push_back(std::move(part));
  return path;
}

std::string JoinKeyPath(const KeyPath& path) {
  std::string out;
  for (const auto& name : path) {
    if (!out.empty()) out += '\\';
    out += name;
  }
  return out;
}

namespace {

// The length of NAME as Windows counts it: UTF-16 code units (a byte that is
// not UTF-8 counts as one).
size_t Utf16Length(std::string_view name) {
  size_t units = 0;
  for (size_t i = 0; i < name.size();) {
    char32_t cp = DecodeUtf8(name, i);
    // Characters from U+10000 up take a surrogate pair, two units.
    units += cp != kBadUtf8 && cp >= 0x10000 ? 2 : 1;
  }
  return units;
}

}  // namespace

// Both limits are inclusive: a path of exactly kMaxKeyDepth names passes. For HKEY_CLASSES_ROOT,
// TreeRegistry passes the located path, so SOFTWARE and Classes count as levels too.
void CheckKeyLimits(const KeyPath& path) {
  if (path.size() > kMaxKeyDepth) {
    throw RegistryError("A key more than " + std::to_string(kMaxKeyDepth) +
                        " levels deep cannot be stored (" + std::to_string(path.size()) +
                        " levels)");
  }
  for (const std::string& name : path) {
    if (Utf16Length(name) > kMaxKeyNameLength) {
      throw RegistryError("A key name longer than " + std::to_string(kMaxKeyNameLength) +
                          " characters cannot be stored: " + name.substr(0, 40) + "...");
    }
  }
}

// Left to the owning pointers, destruction would recurse once per level and could exhaust the
// stack on a deep tree.
RegistryKeyNode::~RegistryKeyNode() {
  // The subtree is taken apart one node at a time: each node destroyed here
  // has already given its children to PENDING.
  std::vector<std::unique_ptr<RegistryKeyNode>> pending;
  for (auto& [folded, child] : subkeys) pending.push_back(std::move(child));
  subkeys.clear();
  while (!pending.empty()) {
    std::unique_ptr<RegistryKeyNode> node = std::move(pending.back());
    pending.pop_back();
    if (!node) continue;
    for (auto& [folded, child] : node->subkeys) pending.push_back(std::move(child));
    // With its map emptied, the node has nothing to descend into when it is destroyed at the end
    // of this round.
    node->subkeys.clear();
  }
}

Hive HiveOf(RootKey root) { return root == RootKey::CurrentUser ? Hive::User : Hive::Machine; }

HiveLocation Locate(RootKey root, const std::string& key) {
  HiveLocation location{HiveOf(root), {}};
  if (root == RootKey::ClassesRoot) location.path = {"SOFTWARE", "Classes"};
  for (auto& name : SplitKeyPath(key)) location.path.push_back(std::move(name));
  return location;
}

// The empty path gives the top node, so it is found even in an empty tree.
const RegistryKeyNode* RegistryTree::Find(const KeyPath& path) const {
  const RegistryKeyNode* node = &top_;
  for (const auto& name : path) {
    auto it = node->subkeys.find(FoldCase(name));
    if (it == node->subkeys.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

RegistryKeyNode* RegistryTree::Find(const KeyPath& path) {
  // The cast is sound because this overload runs only on a non-const tree.
  return const_cast<RegistryKeyNode*>(std::as_const(*this).Find(path));
}

RegistryKeyNode& RegistryTree::Create(const KeyPath& path, bool* created) {
  RegistryKeyNode* node = &top_;
  for (const auto& name : path) {
    // A missing name gets an empty slot, filled at once. An existing key keeps its spelling, so
    // creating "software" where "SOFTWARE" exists changes nothing.
    auto& slot = node->subkeys[FoldCase(name)];
    if (!slot) {
      slot = std::make_unique<RegistryKeyNode>();
      slot->name = name;
      // Only ever set to true, so the caller must start it at false.
      if (created) *created = true;
    }
    node = slot.get();
  }
  return *node;
}

std::optional<RegistryValue> RegistryTree::ReadValue(const KeyPath& path,
                                                     const std::string& name) const {
  const RegistryKeyNode* node = Find(path);
  if (!node) return std::nullopt;
  auto it = node->values.find(FoldCase(name));
  if (it == node->values.end()) return std::nullopt;
  return it->second.second;
}

bool RegistryTree::WriteValue(const KeyPath& path, const std::string& name,
                              const RegistryValue& value) {
  RegistryKeyNode& node = Create(path);
  // An existing entry is left alone by try_emplace. The result tells whether the tree changed:
  // writing an equal value again gives false.
  auto [it, added] = node.values.try_emplace(FoldCase(name), name, value);
  if (added) return true;
  if (it->second.second == value) return false;
  // A rewritten value keeps the name it was created with, as on Windows.
  it->second.second = value;
  return true;
}

bool RegistryTree::DeleteValue(const KeyPath& path, const std::string& name) {
  RegistryKeyNode* node = Find(path);
  return node && node->values.erase(FoldCase(name)) > 0;
}

std::vector<std::string> RegistryTree::ValueNames(const KeyPath& path) const {
  std::vector<std::string> names;
  if (const RegistryKeyNode* node = Find(path)) {
    for (const auto& [folded, entry] : node->values) names.push_back(entry.first);
  }
  return names;
}

std::vector<std::string> RegistryTree::SubkeyNames(const KeyPath& path) const {
  std::vector<std::string> names;
  if (const RegistryKeyNode* node = Find(path)) {
    for (const auto& [folded, child] : node->subkeys) names.push_back(child->name);
  }
  return names;
}

bool RegistryTree::DeleteKeyTree(const KeyPath& path) {
  // The top node has no parent to be erased from, so it cannot be deleted.
  if (path.empty()) return false;
  KeyPath parentPath(path.begin(), path.end() - 1);
  RegistryKeyNode* parent = Find(parentPath);
  return parent && parent->subkeys.erase(FoldCase(path.back())) > 0;
}

bool RegistryTree::DeleteKey(const KeyPath& path) {
  if (path.empty()) return false;
  const RegistryKeyNode* node = Find(path);
  if (!node || !node->subkeys.empty()) return false;
  return DeleteKeyTree(path);
}

bool TreeRegistry::KeyExists(RootKey root, const std::string& key) {
  HiveLocation at = Locate(root, key);
  bool exists = false;
  ReadHive(at.hive, [&](const RegistryTree& tree) { exists = tree.Find(at.path) != nullptr; });
  return exists;
}

void TreeRegistry::CreateKey(RootKey root, const std::string& key) {
  HiveLocation at = Locate(root, key);
  // Checked before ChangeHive is called, so a key beyond the limits is refused without touching
  // the hive.
  CheckKeyLimits(at.path);
  ChangeHive(at.hive, [&](RegistryTree& tree) {
    bool created = false;
    tree.Create(at.path, &created);
    return created;
  });
}

std::optional<RegistryValue> TreeRegistry::ReadValue(RootKey root, const std::string& key,
                                                     const std::string& name) {
  HiveLocation at = Locate(root, key);
  std::optional<RegistryValue> value;
  ReadHive(at.hive, [&](const RegistryTree& tree) { value = tree.ReadValue(at.path, name); });
  return value;
}

void TreeRegistry::WriteValue(RootKey root, const std::string& key, const std::string& name,
                              const RegistryValue& value) {
  HiveLocation at = Locate(root, key);
  CheckKeyLimits(at.path);
  ChangeHive(at.hive, [&](RegistryTree& tree) { return tree.WriteValue(at.path, name, value); });
}

bool TreeRegistry::DeleteValue(RootKey root, const std::string& key, const std::string& name) {
  HiveLocation at = Locate(root, key);
  bool deleted = false;
  // The outcome goes two ways: returned to ChangeHive, and through deleted to the caller.
  ChangeHive(at.hive, [&](RegistryTree& tree) {
    deleted = tree.DeleteValue(at.path, name);
    return deleted;
  });
  return deleted;
}

std::vector<std::string> TreeRegistry::ValueNames(RootKey root, const std::string& key) {
  HiveLocation at = Locate(root, key);
  std::vector<std::string> names;
  ReadHive(at.hive, [&](const RegistryTree& tree) { names = tree.ValueNames(at.path); });
  return names;
}

std::vector<std::string> TreeRegistry::SubkeyNames(RootKey root, const std::string& key) {
  HiveLocation at = Locate(root, key);
  std::vector<std::string> names;
  ReadHive(at.hive, [&](const RegistryTree& tree) { names = tree.SubkeyNames(at.path); });
  return names;
}

bool TreeRegistry::DeleteKeyTree(RootKey root, const std::string& key) {
  // The root keys themselves (and HKEY_CLASSES_ROOT's own key) stay.
  if (SplitKeyPath(key).empty()) return false;
  HiveLocation at = Locate(root, key);
  bool deleted = false;
  ChangeHive(at.hive, [&](RegistryTree& tree) {
    deleted = tree.DeleteKeyTree(at.path);
    return deleted;
  });
  return deleted;
}

bool TreeRegistry::DeleteKey(RootKey root, const std::string& key) {
  // The test must look at the key as given: the located path of HKEY_CLASSES_ROOT already holds
  // SOFTWARE and Classes, so the tree's own test for an empty path would not stop it.
  if (SplitKeyPath(key).empty()) return false;
  HiveLocation at = Locate(root, key);
  bool deleted = false;
  ChangeHive(at.hive, [&](RegistryTree& tree) {
    deleted = tree.DeleteKey(at.path);
    return deleted;
  });
  return deleted;
}

}  // namespace kestrova::platform
