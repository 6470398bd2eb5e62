/*
 * Joins the path-taking openers of settings_database to this installation: a data directory
 * becomes a Windows path, that path a host path, and the matching overload opens the file there.
 * The database key comes from the caller.
 */
#include "db/settings_location.h"

#include <exception>

#include "install/data_directory.h"
#include "install/registry_settings.h"
#include "platform/file_system.h"
#include "platform/machine.h"

namespace kestrova::db {

std::string InterfaceSettingsPath() {
  const std::optional<std::string> dataDir = install::DataDirectory();
  return dataDir ? DownloaderSettingsPath(*dataDir) : std::string();
}

std::string DownloaderSettingsPath(const std::string& dataDir) {
  return dataDir + "Settings\\settings.db";
}

bool PrzygotujBaze(TDISQLite3Database& db, logs::InstallLog* log) {
  std::string path;
  try {
    path = InterfaceSettingsPath();
  } catch (const std::exception&) {
    return false;
  }
  // An empty path means the data directory is unknown; stopping here keeps HostPath from being
  // given nothing.
  if (path.empty()) return false;
  return PrzygotujBaze(db, platform::PathText(platform::HostPath(path)), log);
}

RegistryTextReader EncryptWishReader(logs::WorkerLog* log) {
  // The reader keeps the bare LOG pointer, so LOG must outlive it.
  return [log](const std::string& name) -> std::string {
    try {
      return install::CzytajRejestr(name, log);
    } catch (const std::exception&) {
      return {};  // the wish cannot be read: no encryption is asked for
    }
  };
}

bool OtworzUstawienia(TDISQLite3Database& db, const std::string& dataDir, const std::string& key,
                      logs::WorkerLog* log) {
  return OtworzUstawienia(db,
                          platform::PathText(platform::HostPath(DownloaderSettingsPath(dataDir))),
                          key, EncryptWishReader(log));
}

}  // namespace kestrova::db
