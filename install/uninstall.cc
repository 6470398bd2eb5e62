#include "install/uninstall.h"

#include <exception>
#include <optional>
#include <string>

#include "base/file_utils.h"
#include "install/install_layout.h"
#include "install/installed_settings.h"
#include "install/process_utils.h"
#include "install/registry_settings.h"
#include "install/registry_tree.h"
#include "install/service_control.h"
#include "install/set_aside.h"
#include "install/shell_integration.h"
#include "platform/facilities.h"
#include "platform/file_attributes.h"
#include "platform/registry.h"
#include "platform/system_clock.h"

namespace kestrova::install {
namespace {

namespace pf = kestrova::platform;
using pf::RootKey;

// Budget counted from before the windows are closed, so slow closing shortens the wait for the
// service.
constexpr uint32_t kServiceGoneWaitMs = 5000;

pf::SystemClock& Clock() {
  pf::SystemClock* clock = pf::Os().clock;
  if (!clock) throw std::runtime_error("No clock");
  return *clock;
}

// "Katalog" counts only when it is longer than four characters.
std::optional<std::string> Directory(const std::string& key, logs::InstallLog* log) {
  std::string dir = CzytajUstawienie(key, "Katalog", log);
  if (dir.size() <= 4) return std::nullopt;
  if (dir.back() != '\\') dir += '\\';
  return dir;
}

// Plain concatenation: DIR must end in a backslash, and a name may carry a subfolder.
void DeleteFiles(const std::string& dir, std::initializer_list<const char*> names) {
  for (const char* name : names) pf::DeleteFileW(dir + name);
}

void StopService(bool full, uint32_t since) {
  if (full) {
    if (StanUslugi(kServiceDisplayName) != 0) {
      while (Clock().TickCount() - since < kServiceGoneWaitMs) {
        if (StanUslugi(kServiceDisplayName) == 0) break;
        Clock().Sleep(1);
      }
    }
    if (StanUslugi(kServiceDisplayName) == 0) return;
  }
  if (std::optional<uint32_t> pid = ZnajdzProces(kServiceProgram)) ZakonczProces(*pid);
}

// A data root below a special folder that cannot be resolved would lie at
// the root of the drive; nothing is deleted there.
void RemoveDataFolders(const std::string& folder, std::initializer_list<const char*> names) {
  if (folder.empty()) return;
  for (const char* name : names) base::UsunKatalog(folder + "\\Kestrova\\", name);
}

// The common Backup folder before a new installation: everything but the
// folders in which this and earlier reinstallations set the earlier version
// aside, which the installation itself finishes.
void RemoveBackupKeepingSetAside(const std::string& common) {
  const std::string base = common + "\\Kestrova\\";
  const std::string backup = base + "Backup";
  // A Backup that is itself a link is dealt with before the listing, so the contents of the folder
  // it points to are never walked.
  if (auto attributes = pf::GetFileAttr(backup);
      attributes && (*attributes & pf::kAttrReparsePoint)) {
    pf::DeleteFileW(backup);
    return;
  }
  bool kept = false;
  if (auto entries = pf::ListDirectory(backup)) {
    for (const pf::DirEntry& entry : *entries) {
      if ((entry.attributes & pf::kAttrDirectory) && entry.name.rfind(kSetAsidePrefix, 0) == 0) {
        kept = true;
        continue;
      }
      if (entry.attributes & pf::kAttrDirectory) {
        base::UsunKatalog(base, "Backup\\" + entry.name);
        continue;
      }
      const std::string path = backup + "\\" + entry.name;
      // Windows refuses to delete a read-only file, so the attribute is cleared first.
      if (auto attributes = pf::GetFileAttr(path)) {
        pf::SetFileAttr(path, *attributes & ~(pf::kAttrReadOnly | pf::kAttrHidden));
      }
      pf::DeleteFileW(path);
    }
  }
  // Backup itself must stay while it still holds a set-aside folder.
  if (!kept) pf::RemoveDir(backup);
}

void RemoveProduct(const std::string& dir, bool full, logs::InstallLog* log) {
  DeleteFiles(dir,
              {"Aktualizator.exe", "AktSRV.exe", "AktKVSRV.exe", "Kestro.exe", "Licencja.txt"});
  // The settings the setup wrote beside the programs go with them.
  DeleteFiles(dir, {kSettingsFileName, kCaCopyName});
  const std::string user = GetUserPath(log);
  const std::string common = GetAllUserPath(log);
  RemoveDataFolders(user, {"Log", "Data", "Help", "Pobrane", "Temp", "Backup"});
  RemoveDataFolders(common, {"Log", "Data", "Help", "Pobrane", "Temp", "Settings"});
  if (full) {
    RemoveDataFolders(common, {"Backup"});
  } else if (!common.empty()) {
    RemoveBackupKeepingSetAside(common);
  }
  if (!common.empty()) pf::DeleteFileW(common + "\\Kestrova\\Settings\\settings.db");
  if (!user.empty()) {
    DeleteFiles(user + "\\Kestrova\\", {"Settings\\settings.db", "kolory.dat", "Aktualizator.md5"});
  }
  UsunSkroty();
}

void DeleteRunValues() {
  pf::Registry* registry = pf::Os().registry;
  if (!registry) return;
  for (RootKey root : {RootKey::CurrentUser, RootKey::LocalMachine}) {
    for (const char* name : {"AktKestro", "Aktualizator"}) {
      try {
        registry->DeleteValue(root, kAutostartKey, name);
      } catch (const pf::RegistryError&) {
        // A hive that refuses the change keeps the value.
      }
    }
  }
}

void RunSteps(bool full, logs::InstallLog* log) {
  Zatrzymajusluge(kServiceName);
  if (full) UsunUsluge(kServiceName);

  const uint32_t since = Clock().TickCount();
  ZamknijOkno("TKESTROGL");
  ZamknijOkno("TAktualizatorKV");
  ZamknijOkno("TkVUpd_SVC");
  StopService(full, since);

  for (const char* key : {".kvi", ".kvs", "Kestrova_Portfel", "Kestrova_Strategia"}) {
    UsunKluczRejestru(RootKey::ClassesRoot, key);
  }
  UsunKluczRejestru(RootKey::LocalMachine, kUninstallEntryKey);
  UsunKluczRejestru(RootKey::LocalMachine, kOrlavinUninstallEntryKey);

  if (std::optional<std::string> earlier = Directory(kOrlavinKey, log)) {
    DeleteFiles(*earlier, {"Aktualizator.exe", "Kestro.exe", "Licencja.txt"});
  }
  if (std::optional<std::string> dir = Directory(kProductKey, log)) RemoveProduct(*dir, full, log);

  DeleteRunValues();
}

}  // namespace

void Deinstall(bool full, logs::InstallLog* log) {
  try {
    RunSteps(full, log);
  } catch (const std::exception&) {
    // What was removed stays removed; the caller goes on.
  }
}

}  // namespace kestrova::install
