// The earlier version set aside while a reinstallation runs. Before the
// earlier installation is removed, its program files, its settings.db and
// every group's data.db are moved (renamed, never copied) into a folder of
// the data directory's Backup made for this run. What the new installation
// does not deliver is moved back from there; what it delivers makes the
// set-aside copy go. The folder holds nothing but what still waits to be
// put back or dropped, so a run that dies at any moment leaves a folder
// from which the next run finishes the job. Main thread only; every path is
// a Windows path, folder paths end with "\".
#pragma once

#include <string>
#include <vector>

namespace kestrova::logs {
class InstallLog;
}

namespace kestrova::install {

/// The names of the set-aside folders in Backup start with this.
inline constexpr const char* kSetAsidePrefix = "SetAside_";
/// The file of a set-aside folder that names the installation directory
/// its program files came from.
inline constexpr const char* kSetAsideDirFile = "installdir.txt";
/// The program files a reinstallation sets aside.
inline constexpr const char* kSetAsideProgramFiles[] = {"Kestro.exe", "Aktualizator.exe",
                                                        "AktKVSRV.exe"};

/// The parts of the earlier version this run put back because their new
/// version did not arrive: what the finish page and the exit code report.
struct RestoredParts {
  std::vector<std::string> programFiles;  // names, as "Kestro.exe"
  std::vector<std::string> groups;        // group names, as in LstGrp
  bool Empty() const { return programFiles.empty() && groups.empty(); }
};

/// What one run set aside and put back.
struct SetAsideRun {
  /// The run's set-aside folder; empty when nothing was set aside (or the
  /// folder is gone because nothing waits in it any more).
  std::string folder;
  /// The parts put back (empty until something is put back).
  RestoredParts restored;
};

/// What the install log and the finish page say when the earlier version
/// could not be set aside, so that the installation stops before anything
/// of it is removed.
inline constexpr const char* kSetAsideFailedMessage =
    "Instalacja przerwana: nie udało się odłożyć poprzedniej wersji (brak miejsca na dysku lub "
    "brak dostępu do folderu Backup). Poprzednia wersja pozostała bez zmian.";

/// Sets the earlier version aside before `Deinstall` (full off) removes it:
/// makes DATA_DIR + "Backup\SetAside_<date>_<n>\", records the installation
/// directory (the product key's "Katalog") in it, and moves "Kestro.exe",
/// "Aktualizator.exe", "AktKVSRV.exe", DATA_DIR + "Settings\settings.db" (with
/// its journal) and each DATA_DIR + "Data\<group>\data.db" into it
/// ("Data\<group>\data.db" there). A symbolic link in their place is not the
/// product's file: it is named in the install log and left. Without a
/// recorded installation nothing is removed later, so nothing is set aside.
/// RUN's folder is the folder (empty when nothing was set aside). False,
/// with the cause in the install log, when the folder or its record cannot
/// be made or a file cannot be moved: the earlier version must then not be
/// removed (what was moved already waits in RUN's folder to be put back).
/// Never raises.
bool SetAsideEarlierVersion(const std::string& dataDir, SetAsideRun& run, logs::InstallLog* log);

/// The set-aside folders earlier runs left in DATA_DIR's Backup, oldest first.
std::vector<std::string> LeftoverSetAsideFolders(const std::string& dataDir);

/// The installation directory recorded in FOLDER; empty when there is none.
std::string SetAsideInstallDir(const std::string& folder);

/// True when DIR (a folder path) is the product's installation directory, as
/// the product key's "Katalog" or CHOSEN (the run's choice, may be empty)
/// names it, and the way to it follows no symbolic link: only there do
/// set-aside program files go back.
bool IsProductInstallDir(const std::string& dir, const std::string& chosen, logs::InstallLog* log);

/// The program files still waiting in FOLDER.
std::vector<std::string> SetAsideProgramFiles(const std::string& folder);

/// The groups whose data.db still waits in FOLDER.
std::vector<std::string> SetAsideGroups(const std::string& folder);

/// The path of the earlier settings.db in FOLDER ("" when it is not there).
std::string SetAsideSettings(const std::string& folder);

/// Puts the program file NAME of FOLDER back into the recorded installation
/// directory, replacing whatever is there; one line in LOG. Only a
/// plain file goes, and only to a place reached without a link. False when
/// it could not (or must not) be moved.
bool PutBackProgramFile(const std::string& folder, const std::string& name, logs::InstallLog* log);

/// Puts GROUP's data.db of FOLDER back into DATA_DIR + "Data\<group>\",
/// replacing whatever is there; one install-log line. Only a plain file
/// goes, and only to a place reached without a link. False when it could
/// not (or must not) be moved.
bool PutBackGroupFile(const std::string& folder, const std::string& dataDir,
                      const std::string& group, logs::InstallLog* log);

/// Puts the earlier settings.db of FOLDER back into DATA_DIR + "Settings\",
/// replacing whatever is there; one install-log line. Only plain files go,
/// and only to a place reached without a link.
bool PutBackSettings(const std::string& folder, const std::string& dataDir, logs::InstallLog* log);

/// Drops a set-aside copy whose new version is in place.
void DropProgramFile(const std::string& folder, const std::string& name);
void DropGroupFile(const std::string& folder, const std::string& group);
void DropSettings(const std::string& folder);

/// After the program files step: every program file RUN set aside whose new
/// copy is not in the installation directory is put back (and listed in
/// RUN's restored parts); the others are dropped.
void PutBackProgramFiles(SetAsideRun& run, logs::InstallLog* log);

/// Removes FOLDER when no program file, settings.db or data.db waits in it
/// any more; true when it is gone. A folder that still holds something stays
/// for the next run.
bool RemoveSetAsideFolderIfDone(const std::string& folder);

}  // namespace kestrova::install
