// Test helper: a machine whose groups were last downloaded in full
// yesterday, as a machine looks the morning after the setup (the updater
// then fetches each such group whole once).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/dates.h"
#include "db/sqlite_connection.h"
#include "db/statements.h"

namespace kestrova::testing_support {

/// Dates the Pobrane rows of GROUPS' complete downloads (group + "full") in
/// the plain settings.db SETTINGS_FILE one day back.
inline void DownloadedYesterday(const std::filesystem::path& settingsFile,
                                const std::vector<std::string>& groups) {
  db::TDISQLite3Database settings;
  settings.SetDatabaseName(settingsFile.string());
  settings.Open();
  for (const std::string& group : groups) {
    db::downloader::WykonajSQL(settings, "Update Pobrane Set Data=?1 Where Plik=?2",
                               {base::DataNaTekst(base::Today() - 1), group + "full"});
  }
  settings.Close();
}

}  // namespace kestrova::testing_support
