// The Windows registry itself, in the 32-bit view (KEY_WOW64_32KEY) that the
// product's 32-bit programs see on 64-bit Windows too, so that the setup and
// the programs it installs read the same keys. HKEY_CLASSES_ROOT stands for
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes, as for an administrator: what the
// setup registers there is the machine's, not only this user's.
#include "platform/win32/registry.h"

#include <algorithm>
#include <memory>

#include "platform/case_fold.h"
#include "platform/real_facilities.h"
#include "platform/regedit_format.h"
#include "platform/registry_tree.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

constexpr REGSAM kView = KEY_WOW64_32KEY;

struct Place {
  HKEY top;
  std::wstring path;  // from the top of the hive, "\" between names
  std::string shown;  // the key as messages name it
  bool isRoot;        // the root key itself (HKEY_CLASSES_ROOT too): never deleted
};

Place PlaceOf(RootKey root, const std::string& key) {
  HiveLocation location = Locate(root, key);
  CheckKeyLimits(location.path);
  const std::string path = JoinKeyPath(location.path);
  const RootKey top = location.hive == Hive::Machine ? RootKey::LocalMachine : RootKey::CurrentUser;
  std::string shown(RootKeyName(top));
  if (!path.empty()) shown += "\\" + path;
  return {location.hive == Hive::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, Wide(path),
          shown, SplitKeyPath(key).empty()};
}

[[noreturn]] void Fail(const std::string& what, const Place& place, LONG code) {
  if (code == ERROR_ACCESS_DENIED) {
    throw RegistryError("Access denied: " + place.shown + " cannot be " + what);
  }
  throw RegistryError("The key " + place.shown + " cannot be " + what + ": " +
                      SystemErrorText(static_cast<DWORD>(code)));
}

// An open key that closes itself.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* Out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Opens the key; false when it does not exist, raises for any other failure.
bool Open(const Place& place, REGSAM access, Key& key) {
  const LONG result = RegOpenKeyExW(place.top, place.path.empty() ? nullptr : place.path.c_str(), 0,
                                    access | kView, key.Out());
  if (result == ERROR_SUCCESS) return true;
  if (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND) return false;
  Fail("read", place, result);
}

void Create(const Place& place, REGSAM access, Key& key) {
  if (place.path.empty()) {
    if (!Open(place, access, key)) Fail("opened", place, ERROR_FILE_NOT_FOUND);
    return;
  }
  const LONG result =
      RegCreateKeyExW(place.top, place.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      access | kView, nullptr, key.Out(), nullptr);
  if (result != ERROR_SUCCESS) Fail("written", place, result);
}

void SortNames(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return FoldCase(a) < FoldCase(b); });
}

// The value's text without the closing zeros the writer may have stored.
std::string StringData(const std::vector<BYTE>& data) {
  std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return Narrow(text);
}

}  // namespace

bool Win32Registry::KeyExists(RootKey root, const std::string& key) {
  Key open;
  return Open(PlaceOf(root, key), KEY_QUERY_VALUE, open);
}

void Win32Registry::CreateKey(RootKey root, const std::string& key) {
  Key created;
  Create(PlaceOf(root, key), KEY_QUERY_VALUE, created);
}

std::optional<RegistryValue> Win32Registry::ReadValue(RootKey root, const std::string& key,
                                                      const std::string& name) {
  const Place place = PlaceOf(root, key);
  Key open;
  if (!Open(place, KEY_QUERY_VALUE, open)) return std::nullopt;
  const std::wstring wideName = Wide(name);
  std::vector<BYTE> data(256);
  for (;;) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    const LONG result =
        RegQueryValueExW(open.get(), wideName.c_str(), nullptr, &type, data.data(), &size);
    if (result == ERROR_MORE_DATA) {
      data.resize(size + sizeof(wchar_t));
      continue;
    }
    if (result == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (result != ERROR_SUCCESS) Fail("read", place, result);
    data.resize(size);
    if (type == REG_SZ || type == REG_EXPAND_SZ) return RegistryValue::String(StringData(data));
    if (type == REG_DWORD && size == sizeof(DWORD)) {
      DWORD value = 0;
      std::copy(data.begin(), data.end(), reinterpret_cast<BYTE*>(&value));
      return RegistryValue::Dword(value);
    }
    return std::nullopt;  // a kind the setup never reads
  }
}

void Win32Registry::WriteValue(RootKey root, const std::string& key, const std::string& name,
                               const RegistryValue& value) {
  const Place place = PlaceOf(root, key);
  Key created;
  Create(place, KEY_SET_VALUE, created);
  const std::wstring wideName = Wide(name);
  LONG result;
  if (value.kind == ValueKind::Dword) {
    const DWORD dword = value.dword;
    result = RegSetValueExW(created.get(), wideName.c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&dword), sizeof dword);
  } else {
    const std::wstring text = Wide(value.text);
    result = RegSetValueExW(created.get(), wideName.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  if (result != ERROR_SUCCESS) Fail("written", place, result);
}

bool Win32Registry::DeleteValue(RootKey root, const std::string& key, const std::string& name) {
  const Place place = PlaceOf(root, key);
  Key open;
  if (!Open(place, KEY_SET_VALUE, open)) return false;
  const LONG result = RegDeleteValueW(open.get(), Wide(name).c_str());
  if (result == ERROR_FILE_NOT_FOUND) return false;
  if (result != ERROR_SUCCESS) Fail("written", place, result);
  return true;
}

std::vector<std::string> Win32Registry::ValueNames(RootKey root, const std::string& key) {
  const Place place = PlaceOf(root, key);
  Key open;
  std::vector<std::string> names;
  if (!Open(place, KEY_QUERY_VALUE, open)) return names;
  std::vector<wchar_t> name(16384);  // the longest value name Windows allows, and its zero
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    const LONG result =
        RegEnumValueW(open.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) Fail("read", place, result);
    names.push_back(Narrow(std::wstring_view(name.data(), length)));
  }
  SortNames(names);
  return names;
}

std::vector<std::string> Win32Registry::SubkeyNames(RootKey root, const std::string& key) {
  const Place place = PlaceOf(root, key);
  Key open;
  std::vector<std::string> names;
  if (!Open(place, KEY_ENUMERATE_SUB_KEYS, open)) return names;
  wchar_t name[kMaxKeyNameLength + 1];
  for (DWORD index = 0;; ++index) {
    DWORD length = kMaxKeyNameLength + 1;
    const LONG result =
        RegEnumKeyExW(open.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) Fail("read", place, result);
    names.push_back(Narrow(std::wstring_view(name, length)));
  }
  SortNames(names);
  return names;
}

bool Win32Registry::DeleteKeyTree(RootKey root, const std::string& key) {
  const Place place = PlaceOf(root, key);
  if (place.isRoot) return false;
  {
    Key open;
    if (!Open(place, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE, open)) {
      return false;
    }
    // The subtree and the values; the key itself goes below, in this view.
    const LONG result = RegDeleteTreeW(open.get(), nullptr);
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) Fail("deleted", place, result);
  }
  const LONG result = RegDeleteKeyExW(place.top, place.path.c_str(), kView, 0);
  if (result == ERROR_FILE_NOT_FOUND) return false;
  if (result != ERROR_SUCCESS) Fail("deleted", place, result);
  return true;
}

bool Win32Registry::DeleteKey(RootKey root, const std::string& key) {
  const Place place = PlaceOf(root, key);
  if (place.isRoot) return false;
  {
    Key open;
    if (!Open(place, KEY_QUERY_VALUE, open)) return false;
    DWORD subkeys = 0;
    const LONG result = RegQueryInfoKeyW(open.get(), nullptr, nullptr, nullptr, &subkeys, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS) Fail("read", place, result);
    if (subkeys != 0) return false;
  }
  const LONG result = RegDeleteKeyExW(place.top, place.path.c_str(), kView, 0);
  if (result == ERROR_FILE_NOT_FOUND) return false;
  if (result != ERROR_SUCCESS) Fail("deleted", place, result);
  return true;
}

bool Win32Registry::CanWrite(RootKey root) {
  // The right to make keys below SOFTWARE: what the setup writes there and
  // what the service control manager's full rights ask of the machine.
  HKEY top = root == RootKey::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  Key open;
  return RegOpenKeyExW(top, L"SOFTWARE", 0, KEY_CREATE_SUB_KEY | KEY_SET_VALUE | kView,
                       open.Out()) == ERROR_SUCCESS;
}

std::unique_ptr<Registry> MakeMachineRegistry(const Machine&) {
  return std::make_unique<Win32Registry>();
}

}  // namespace kestrova::platform
