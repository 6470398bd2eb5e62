// Where settings.db lives for each thread, the wizard's program-wide
// connection, and the two ways to open it with the installation's own
// locations, key and registry.
#pragma once

#include <string>

#include "db/settings_database.h"
#include "db/sqlite_connection.h"

namespace kestrova::logs {
class InstallLog;
class WorkerLog;
}  // namespace kestrova::logs

namespace kestrova::db {

/// The interface thread's path: the common application data folder +
/// "\Kestrova\Settings\settings.db" (a Windows path; empty when the shell
/// folder is unknown).
std::string InterfaceSettingsPath();

/// The downloader's path: DATA_DIR (ending with "\") + "Settings\settings.db".
std::string DownloaderSettingsPath(const std::string& dataDir);

/// PrzygotujBaze on DB (the wizard's connection) and the interface thread's
/// path; the lines go to LOG.
bool PrzygotujBaze(TDISQLite3Database& db, logs::InstallLog* log);

/// The "Encrypt" wish read with the downloader's CzytajRejestr: the text
/// value of the current user's "SOFTWARE\Microsoft\Windows\CurrentVersion";
/// empty when it cannot be read (a failure is logged as "EXCEPT Line 1201: "
/// + message when LOG has DetailedLog).
RegistryTextReader EncryptWishReader(logs::WorkerLog* log);

/// OtworzUstawienia on the downloader's connection DB at DATA_DIR, with the
/// database key KEY and the registry wish.
bool OtworzUstawienia(TDISQLite3Database& db, const std::string& dataDir, const std::string& key,
                      logs::WorkerLog* log);

}  // namespace kestrova::db
