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
std::string SpecialFolder(pf::RootKey root, const std::string& name) {
  try {
    return pf::ShellFolder(root, name).value_or(std::string());
  } catch (const pf::RegistryError&) {
    logs::DopiszLog(kRegistryReadFailed);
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
  return dir.empty() ? kDefaultProgramFiles : dir;
}

std::string GetUserPath() { return SpecialFolder(pf::RootKey::CurrentUser, "AppData"); }

std::string GetAllUserPath() { return SpecialFolder(pf::RootKey::LocalMachine, "Common AppData"); }

std::string GetDesktopPath() { return SpecialFolder(pf::RootKey::CurrentUser, "Desktop"); }

void UtworzKatalog(const std::string& path) {
  if (pf::DirectoryExists(path)) {
    logs::DopiszLog("Katalog już istnieje : " + path);
  } else if (pf::CreateDir(path)) {
    logs::DopiszLog("Tworzenie katalogu ------> " + path);
  } else {
    logs::DopiszLog("Nie utworzyłem ! - " + path);
  }
}

std::string KatalogDanych() {
  if (std::optional<std::string> dir = DataDirectory()) return *dir;
  logs::DopiszLog(kRegistryReadFailed);
  return "\\Kestrova\\";
}

InstallLocations UtworzKatalogi(const std::string& katalogExe) {
  InstallLocations at;
  at.katalogDostawcy = KatalogProgramow() + "\\" + "Norvik" + "\\";
  at.katalogDanych = KatalogDanych();
  at.temp = at.katalogDanych + "Temp\\";
  at.data = at.katalogDanych + "Data\\";
  at.backup = at.katalogDanych + "Backup\\";
  at.pobrane = at.katalogDanych + "Pobrane\\";

  if (!pf::DirectoryExists(at.katalogDostawcy)) {
    if (!pf::CreateDir(at.katalogDostawcy)) {
      throw InstallStepError("Nie można utworzyć katalogu " + at.katalogDostawcy);
    }
    logs::DopiszLog("Tworzenie katalogu ------> " + at.katalogDostawcy);
  }
  UtworzKatalog(katalogExe);
  UtworzKatalog(at.katalogDanych);
  const std::string log = at.katalogDanych + "Log\\";
  if (!pf::DirectoryExists(log)) pf::CreateDir(log);  // no line; a failure is passed over
  UtworzKatalog(at.backup);
  UtworzKatalog(at.katalogDanych + "Settings\\");
  UtworzKatalog(at.temp);
  UtworzKatalog(at.data);
  UtworzKatalog(at.pobrane);
  return at;
}

}  // namespace kestrova::install
