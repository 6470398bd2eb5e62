// What the wizard's data routines (group list, program files, download
// start) work with: the wizard's settings.db connection, the connection to
// the data server, where the download shows its progress (nowhere in a
// repair), the two directories and the diagnostic flag. All of it belongs
// to the main thread.
#pragma once

#include <string>

#include "db/sqlite_connection.h"
#include "logs/install_log.h"
#include "net/connection_settings.h"
#include "net/download_progress.h"

namespace kestrova::net {

struct WizardContext {
  db::TDISQLite3Database* db = nullptr;    // the wizard's connection
  std::string databaseKey;                 // KluczBazy: the key of an encrypted settings.db
  ConnectionSettings connection;           // DataServerHost, the connection page, the cookie store
  logs::InstallLog* installLog = nullptr;  // the run's install log; null: lines go nowhere
  DownloadProgress* progress = nullptr;    // Pobieram, lblPobieram, Progress; none in a repair
  std::string dataDir;                     // the data directory, ending with "\"
  std::string installDir;                  // KatalogEXE, ending with "\"
  bool diagnosticMode = false;             // DiagnosticMode
};

/// Today's date text (YYYY-MM-DD) and the current time in the user's long
/// time format, as the rows and values written now carry them.
std::string TodayText();
std::string NowTimeText();

}  // namespace kestrova::net
