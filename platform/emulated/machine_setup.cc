#include "platform/emulated/machine_setup.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/emulated/hive_registry.h"
#include "platform/real_facilities.h"
#include "platform/special_folders.h"

namespace kestrova::platform {
namespace {

constexpr const char* kQuickLaunch = "\\Microsoft\\Internet Explorer\\Quick Launch";
constexpr const char* kStartMenu = "\\Microsoft\\Windows\\Start Menu";

std::string ProfileOf(const std::string& login) { return "C:\\Users\\" + login; }

void MakeFolder(const Machine& machine, const std::string& windowsPath) {
  std::error_code ec;
  std::filesystem::create_directories(machine.HostPath(windowsPath), ec);
}

}  // namespace

std::vector<MachineDefault> FreshMachineValues(const std::string& login) {
  const std::string commonAppData = "C:\\ProgramData";
  const std::string commonStartMenu = commonAppData + kStartMenu;
  const std::string appData = ProfileOf(login) + "\\AppData\\Roaming";
  const std::string startMenu = appData + kStartMenu;
  auto text = [](const std::string& s) { return RegistryValue::String(s); };
  // The user's hive spells its top key "Software", as Windows does.
  const std::string userShellFolders = std::string("Software") + (kShellFoldersKey + 8);
  return {
      {RootKey::LocalMachine, kCurrentVersionKey, "ProgramFilesDir", text("C:\\Program Files")},
      {RootKey::LocalMachine, kShellFoldersKey, "Common Desktop",
       text("C:\\Users\\Public\\Desktop")},
      {RootKey::LocalMachine, kShellFoldersKey, "Common AppData", text(commonAppData)},
      {RootKey::LocalMachine, kShellFoldersKey, "Common Start Menu", text(commonStartMenu)},
      {RootKey::LocalMachine, kShellFoldersKey, "Common Programs",
       text(commonStartMenu + "\\Programs")},
      {RootKey::CurrentUser, userShellFolders, "Desktop", text(ProfileOf(login) + "\\Desktop")},
      {RootKey::CurrentUser, userShellFolders, "AppData", text(appData)},
      {RootKey::CurrentUser, userShellFolders, "Start Menu", text(startMenu)},
      {RootKey::CurrentUser, userShellFolders, "Programs", text(startMenu + "\\Programs")},
      {RootKey::CurrentUser, kInternetSettingsKey, "ProxyEnable", RegistryValue::Dword(0)},
  };
}

void SetUpMachine(const Machine& machine, Registry& registry, const std::string& login) {
  const bool machineWritable = registry.CanWrite(RootKey::LocalMachine);
  const bool userWritable = registry.CanWrite(RootKey::CurrentUser);
  for (const MachineDefault& item : FreshMachineValues(login)) {
    if (registry.ReadValue(item.root, item.key, item.name)) continue;
    bool writable = item.root == RootKey::CurrentUser ? userWritable : machineWritable;
    if (!writable) continue;
    try {
      registry.WriteValue(item.root, item.key, item.name, item.value);
    } catch (const RegistryError&) {
      // A hive that turned out not to be writable keeps what it has.
    }
  }

  // The folders, as the values now name them.
  for (const MachineDefault& item : FreshMachineValues(login)) {
    if (item.value.kind != ValueKind::String) continue;
    auto path = ReadString(registry, item.root, item.key, item.name);
    if (path && !path->empty()) MakeFolder(machine, *path);
  }
  for (RootKey root : {RootKey::LocalMachine, RootKey::CurrentUser}) {
    const char* appDataName = root == RootKey::LocalMachine ? "Common AppData" : "AppData";
    auto appData = ReadString(registry, root, kShellFoldersKey, appDataName);
    if (appData && !appData->empty()) MakeFolder(machine, *appData + kQuickLaunch);
  }
  MakeFolder(machine, ProfileOf(login));
  MakeFolder(machine, ProfileOf(login) + "\\AppData\\Local\\Temp");
}

void SetUpMachine(const Machine& machine, Registry& registry) {
  SetUpMachine(machine, registry, LoginName());
}

namespace {

// The registry of a machine root. The root is set up when the registry is
// first used rather than when it is made, so that a program (or a test)
// that never touches the registry leaves the machine as it is.
class MachineRegistry final : public Registry {
 public:
  explicit MachineRegistry(const Machine& machine)
      : machine_(machine), hives_(machine.RegistryDir()) {}

  bool KeyExists(RootKey root, const std::string& key) override {
    return Ready().KeyExists(root, key);
  }
  void CreateKey(RootKey root, const std::string& key) override { Ready().CreateKey(root, key); }
  std::optional<RegistryValue> ReadValue(RootKey root, const std::string& key,
                                         const std::string& name) override {
    return Ready().ReadValue(root, key, name);
  }
  void WriteValue(RootKey root, const std::string& key, const std::string& name,
                  const RegistryValue& value) override {
    Ready().WriteValue(root, key, name, value);
  }
  bool DeleteValue(RootKey root, const std::string& key, const std::string& name) override {
    return Ready().DeleteValue(root, key, name);
  }
  std::vector<std::string> ValueNames(RootKey root, const std::string& key) override {
    return Ready().ValueNames(root, key);
  }
  std::vector<std::string> SubkeyNames(RootKey root, const std::string& key) override {
    return Ready().SubkeyNames(root, key);
  }
  bool DeleteKeyTree(RootKey root, const std::string& key) override {
    return Ready().DeleteKeyTree(root, key);
  }
  bool DeleteKey(RootKey root, const std::string& key) override {
    return Ready().DeleteKey(root, key);
  }
  bool CanWrite(RootKey root) override { return Ready().CanWrite(root); }

 private:
  HiveRegistry& Ready() {
    std::call_once(setUp_, [this] {
      try {
        SetUpMachine(machine_, hives_);
      } catch (const RegistryError&) {
        // A hive that cannot be read stays as it is; every access to it
        // raises the error for its caller to see.
      }
    });
    return hives_;
  }

  Machine machine_;
  HiveRegistry hives_;
  std::once_flag setUp_;
};

}  // namespace

std::unique_ptr<Registry> MakeMachineRegistry(const Machine& machine) {
  return std::make_unique<MachineRegistry>(machine);
}

}  // namespace kestrova::platform
