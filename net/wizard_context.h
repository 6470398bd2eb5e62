// What the wizard's data routines (group list, program files, download
// start) work with: the wizard's settings.db connection, the data server and
// the connection page, where the download shows its progress, the two directories and the run
// flags. All of it belongs to the main thread.
#pragma once

#include <string>

#include "db/sqlite_connection.h"
#include "net/download_progress.h"
#include "net/request_settings.h"

namespace kestrova::net {

struct WizardContext {
  db::TDISQLite3Database* db = nullptr;  // WizardDatabase(): the wizard's connection
  std::string host;                      // DataServerHost
  WizardConnection connection;           // edtProxy / edtPort, the cookie store
  bool useProxy = false;                 // cbProxy
  DownloadProgress* progress = nullptr;  // Pobieram, lblPobieram, Progress
  std::string dataDir;                   // the data directory, ending with "\"
  std::string installDir;                // KatalogEXE, ending with "\"
  bool repairMode = false;               // RepairMode
  bool diagnosticMode = false;           // DiagnosticMode
};

/// Today's date text (YYYY-MM-DD) and the current time in the user's long
/// time format, as the rows and values written now carry them.
std::string TodayText();
std::string NowTimeText();

}  // namespace kestrova::net
