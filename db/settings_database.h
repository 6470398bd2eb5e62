// Opening settings.db: PrzygotujBaze for the interface thread (plain file,
// schema check and upgrade) and OtworzUstawienia for the downloader thread
// (its own connection, which applies the encryption policy).
#pragma once

#include <functional>
#include <string>

#include "db/settings_schema.h"
#include "db/sqlite_connection.h"

namespace kestrova::logs {
class InstallLog;
}

namespace kestrova::db {

/// Reads a text value of the current user's key
/// "SOFTWARE\Microsoft\Windows\CurrentVersion"; empty when it cannot.
using RegistryTextReader = std::function<std::string(const std::string& name)>;

/// The registry value that asks for an encrypted settings.db ("1" only).
inline constexpr const char* kEncryptValue = "Encrypt";

/// The caption of the box PrzygotujBaze shows: the application's title.
inline constexpr const char* kDatabaseErrorCaption = "Instalator";

/// PrzygotujBaze on HOST_FILE: opens DB on it without a key (creating a
/// missing file) with the wizard's busy timeout, probes it with
/// ListaTabel, sets the pragmas and runs
/// SprawdzTabele. True when the schema check ran. A file that cannot be read
/// shows an error box with the engine's message, a carriage return and the
/// file's Windows path, and the schema check is skipped. ERROR, when given,
/// receives the reason of a false result; CHECK, when given, what the
/// schema check came to (a failed statement does not make the result false).
/// The check's lines go to the install log LOG (may be null).
bool PrzygotujBaze(TDISQLite3Database& db, const std::string& hostFile, logs::InstallLog* log,
                   std::string* error = nullptr, SchemaCheck* check = nullptr);

/// OtworzUstawienia on HOST_FILE: opens DB (creating a missing file), and
/// leaves the file encrypted with KEY when READ_WISH("Encrypt") is "1" and
/// plain otherwise, whichever state it was found in; then sets the 5000 ms
/// busy timeout and the pragmas. True when the database could be read.
/// Never shows anything and never raises.
bool OtworzUstawienia(TDISQLite3Database& db, const std::string& hostFile, const std::string& key,
                      const RegistryTextReader& readWish);

/// Opens the existing settings.db at HOST_FILE for reading only, as the
/// programs that look at the data do: with KEY when the file is encrypted
/// with it, plainly otherwise. It never creates the file and never changes
/// its key (the encryption wish is the updater's to carry out). True when
/// the tables can be listed; ERROR, when given, receives the reason of a
/// false result.
bool OpenSettingsForReading(TDISQLite3Database& db, const std::string& hostFile,
                            const std::string& key, std::string* error = nullptr);

/// The downloader's busy timeout.
inline constexpr int kDownloaderBusyTimeoutMs = 5000;
/// The wizard's busy timeout: its connection is read, also on behalf of the
/// downloader, while the downloader commits, and a read must then wait for
/// the commit instead of failing with "database is locked".
inline constexpr int kInterfaceBusyTimeoutMs = 5000;

}  // namespace kestrova::db
