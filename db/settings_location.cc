#include "db/settings_location.h"

#include <exception>

#include "db/database_key.h"
#include "install/registry_settings.h"
#include "platform/machine.h"
#include "platform/special_folders.h"

namespace kestrova::db {

std::string InterfaceSettingsPath() {
  auto folder = platform::ShellFolder(platform::RootKey::LocalMachine, "Common AppData");
  if (!folder) return {};
  return *folder + "\\Kestrova\\Settings\\settings.db";
}

std::string DownloaderSettingsPath(const std::string& dataDir) {
  return dataDir + "Settings\\settings.db";
}

TDISQLite3Database& WizardDatabase() {
  static TDISQLite3Database database;
  return database;
}

bool PrzygotujBaze() {
  std::string path;
  try {
    path = InterfaceSettingsPath();
  } catch (const std::exception&) {
    return false;
  }
  if (path.empty()) return false;
  return PrzygotujBaze(WizardDatabase(), platform::HostPath(path).string());
}

RegistryTextReader EncryptWishReader(logs::WorkerLog* log) {
  return [log](const std::string& name) -> std::string {
    try {
      return install::CzytajRejestr(name, log);
    } catch (const std::exception&) {
      return {};  // the wish cannot be read: no encryption is asked for
    }
  };
}

bool OtworzUstawienia(TDISQLite3Database& db, const std::string& dataDir, logs::WorkerLog* log) {
  std::string key;
  try {
    key = KluczBazy();
  } catch (const std::exception&) {
    return false;
  }
  return OtworzUstawienia(db, platform::HostPath(DownloaderSettingsPath(dataDir)).string(), key,
                          EncryptWishReader(log));
}

}  // namespace kestrova::db
