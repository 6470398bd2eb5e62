// Where the installed product lives: the installation directory (the
// wizard's `KatalogEXE`) with the executables, and the data directory under
// the machine-wide application-data folder with its folders Log, Temp, Data,
// Backup, Pobrane and Settings. The steps that create them run on the main
// thread as steps of the installation. All paths are Windows paths; folder
// paths end with "\".
#pragma once

#include <stdexcept>
#include <string>

namespace kestrova::logs {
class InstallLog;
}

namespace kestrova::install {

/// A failure that ends the installation steps (the vendor directory cannot
/// be created).
class InstallStepError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The paths `UtworzKatalogi` sets.
struct InstallLocations {
  std::string vendorDir;   // program-files directory + "\Norvik\"
  std::string dataDir;     // GetAllUserPath + "\Kestrova\" (the downloader's DataDir)
  std::string temp;        // data directory + "Temp\"
  std::string data;        // data directory + "Data\"
  std::string backup;      // data directory + "Backup\"
  std::string downloaded;  // data directory + "Pobrane\"
};

/// The program-files directory: "ProgramFilesDir" of the machine-wide key
/// "SOFTWARE\Microsoft\Windows\CurrentVersion"; "C:\Program Files" when the
/// value is empty or cannot be read.
std::string KatalogProgramow();

/// The current user's roaming application-data folder, without a trailing
/// "\"; empty (and one line in the install log LOG, which may be null)
/// when it cannot be resolved.
std::string GetUserPath(logs::InstallLog* log);
/// The machine-wide application-data folder; as GetUserPath.
std::string GetAllUserPath(logs::InstallLog* log);
/// The current user's desktop; as GetUserPath.
std::string GetDesktopPath(logs::InstallLog* log);

/// The data directory (DataDirectory) as the setup uses it. Known before any
/// folder is created; the earlier version's data live there too. When it
/// cannot be told, the install log says the registry could not be read and
/// the setup goes on with "\Kestrova\".
std::string SetupDataDirectory(logs::InstallLog* log);

/// Works out the locations and creates the vendor directory, the
/// installation directory KATALOG_EXE, the data directory and its folders;
/// returns the locations. Raises InstallStepError when the vendor directory
/// cannot be created; any other folder that cannot be created has its
/// "Nie utworzyłem ! - " line and is passed over. The lines go to LOG.
InstallLocations UtworzKatalogi(const std::string& katalogExe, logs::InstallLog* log);

/// Creates the folder PATH (one level: its parent must exist) and writes
/// its install-log line: "Katalog już istnieje : ", "Tworzenie katalogu
/// ------> " or "Nie utworzyłem ! - " + PATH. Never raises.
void UtworzKatalog(const std::string& path, logs::InstallLog* log);

}  // namespace kestrova::install
