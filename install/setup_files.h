// The installation's file steps after the folders exist: removing the
// program files of the earlier version and refreshing the setup copy that
// the uninstall entry runs, then writing the payloads the setup carries
// ("PRZY" sample portfolios, "LICE" agreement, "SRVC" updater service).
// Main thread only; they read the run's choices and locations.
#pragma once

#include <string>

namespace kestrova::logs {
class InstallLog;
}

namespace kestrova::install {

struct InstallLocations;
struct InstallRun;
class StatusList;

/// The setup copy that the uninstall entry runs: Backup + this name.
inline constexpr const char* kSetupCopyName = "Kestrova_Install.exe";

/// Outside RUN's repair mode deletes the old setup copy in Backup and copies the
/// running setup there (a copy error raises InOutError, which ends the
/// installation steps); then deletes the old program files of the
/// installation directory (in repair mode "Kestro.exe" stays), each with its
/// status line. True to go on: a deletion that fails does not count.
bool UsunStarePliki(InstallRun& run);

/// Writes "PRZY" as Settings\portfele.db of AT's data directory (replacing
/// it) and, only when none is there, of the per-user data directory.
/// Errors are ignored.
void ZapiszPortfele(const InstallLocations& at, logs::InstallLog* log);

/// Writes "LICE" as KATALOG_EXE's "Licencja.txt" and unpacks "SRVC" into
/// KATALOG_EXE, with their lines in STATUS.
/// A licence that cannot be written is logged and shown in an information
/// box; an archive that cannot be unpacked is ignored.
void ZapiszPlikiZasobow(const std::string& katalogExe, StatusList& status, logs::InstallLog* log);

}  // namespace kestrova::install
