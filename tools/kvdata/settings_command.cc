// kvdata settings FILE: opens FILE as the wizard opens settings.db, so that
// support staff can bring an old settings file up to date. Ends 1 when the
// file cannot be read or is not up to date afterwards (a statement of the
// check failed, or another program kept the file locked).
#include <iostream>

#include "db/settings_database.h"
#include "db/sqlite_connection.h"
#include "logs/install_log.h"
#include "platform/file_system.h"
#include "tools/kvdata/commands.h"

namespace kestrova::tools {

int KvdataSettings(const Arguments& args) {
  if (args.size() != 1) {
    std::cerr << "usage: kvdata settings FILE\n";
    return 2;
  }
  const platform::NativePath file = platform::AbsolutePath(args[0]);

  // The lines of the check, as the setup's install log would get them.
  logs::InstallLog log;
  log.SetLines({});
  db::TDISQLite3Database database;
  std::string error;
  db::SchemaCheck check;
  const bool checked = db::PrzygotujBaze(database, file.string(), &log, &error, &check);
  database.Close();

  for (const std::string& line : log.Lines()) std::cout << line << "\n";
  std::cout.flush();
  if (!checked) {
    std::cerr << "kvdata settings: " << file.string() << ": " << error << "\n";
    return 1;
  }
  // The file is not up to date when a statement of the check failed.
  if (check.locked) {
    std::cerr << "kvdata settings: " << file.string()
              << ": another program keeps the file locked; the check stopped at the first lock\n";
    return 1;
  }
  if (check.failedStatements > 0) {
    std::cerr << "kvdata settings: " << file.string() << ": " << check.failedStatements
              << " statement(s) of the check failed; the file is not up to date\n";
    return 1;
  }
  return 0;
}

}  // namespace kestrova::tools
