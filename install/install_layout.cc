/*
 * Works out the folders the setup uses and creates them, writing progress to the install log. The
 * lookups turn a registry error into an empty string or a default path, so UtworzKatalogi can fill
 * in every location before it creates anything. A vendor folder that cannot be created ends the
 * run with InstallStepError, while UtworzKatalog logs its failures and carries on.
 */
#include "install/install_layout.h"

#include "install/data_directory.h"
#include "install/registry_settings.h"
#include "logs/install_log.h"
#include "platform/facilities.h"
#include "platform/file_attributes.h"
#include "platform/registry.h"
#include "platform/special_folders.h"

namespace kestrova::install {
namespace {

namespace pf = kestrova::platform;

constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kDefaultProgramFiles = "C:\\Program Files";
constexpr const char* kRegistryReadFailed =
    "Bląd odczytu danych z rejestru, upewnij sie że masz prawa administratora.";

// A special folder as the shell resolves it; empty when it cannot be.
std::string SpecialFolder(pf::RootKey root, const std::string& name, logs::InstallLog* log) {
  try {
    // A folder the shell does not name gives an empty string without a log line; a registry error
    // gives the same result but is logged.
    return pf::ShellFolder(root, name).value_or(std::string());
  } catch (const pf::RegistryError&) {
    logs::DopiszLog(log, kRegistryReadFailed);
    return {};
  }
}

}  // namespace

std::string KatalogProgramow() {
  std::string dir;
  try {
    if (pf::Registry* registry = pf::Os().registry) {
      dir = pf::ReadString(*registry, pf::RootKey::LocalMachine, kCurrentVersionKey,
                           "ProgramFilesDir")
                .value_or(std::string());
    }
  } catch (const pf::RegistryError&) {
    dir.clear();
  }
  // An absent registry, a missing or empty value and a registry error all arrive here as an empty
  // string and get the default.
  return dir.empty() ? kDefaultProgramFiles : dir;
}

std::string GetUserPath(logs::InstallLog* log) {
  return SpecialFolder(pf::RootKey::CurrentUser, "AppData", log);
}

std::string GetAllUserPath(logs::InstallLog* log) {
  return SpecialFolder(pf::RootKey::LocalMachine, "Common AppData", log);
}

std::string GetDesktopPath(logs::InstallLog* log) {
  return SpecialFolder(pf::RootKey::CurrentUser, "Desktop", log);
}

// Returns nothing, so a caller that depends on the folder has to check for it separately.
void UtworzKatalog(const std::string& path, logs::InstallLog* log) {
  if (pf::DirectoryExists(path)) {
    logs::DopiszLog(log, "Katalog już istnieje : " + path);
  } else if (pf::CreateDir(path)) {
    logs::DopiszLog(log, "Tworzenie katalogu ------> " + path);
  } else {
    logs::DopiszLog(log, "Nie utworzyłem ! - " + path);
  }
}

std::string SetupDataDirectory(logs::InstallLog* log) {
  if (std::optional<std::string> dir = DataDirectory()) return *dir;
  // DataDirectory gives nullopt for a missing folder as well as for an exception, so both are
  // logged with this message, and the setup goes on with a path that names no drive.
  logs::DopiszLog(log, kRegistryReadFailed);
  return "\\Kestrova\\";
}

InstallLocations UtworzKatalogi(const std::string& katalogExe, logs::InstallLog* log) {
  InstallLocations at;
  // The default program folder gives "C:\Program Files\Norvik\"; the closing backslash lets names
  // be appended directly.
  at.vendorDir = KatalogProgramow() + "\\" + "Norvik" + "\\";
  at.dataDir = SetupDataDirectory(log);
  at.temp = at.dataDir + "Temp\\";
  at.data = at.dataDir + "Data\\";
  at.backup = at.dataDir + "Backup\\";
  at.downloaded = at.dataDir + "Pobrane\\";

  // Handled first, so when this folder cannot be created the exception leaves before any of the
  // others is made.
  if (!pf::DirectoryExists(at.vendorDir)) {
    if (!pf::CreateDir(at.vendorDir)) {
      throw InstallStepError("Nie można utworzyć katalogu " + at.vendorDir);
    }
    logs::DopiszLog(log, "Tworzenie katalogu ------> " + at.vendorDir);
  }
  UtworzKatalog(katalogExe, log);
  // The data folder comes before the folders inside it, which need it as their parent.
  UtworzKatalog(at.dataDir, log);
  const std::string logFolder = at.dataDir + "Log\\";
  // no line; a failure is passed over
  if (!pf::DirectoryExists(logFolder)) pf::CreateDir(logFolder);
  UtworzKatalog(at.backup, log);
  UtworzKatalog(at.dataDir + "Settings\\", log);
  UtworzKatalog(at.temp, log);
  UtworzKatalog(at.data, log);
  UtworzKatalog(at.downloaded, log);
  return at;
}

}  // namespace kestrova::install
