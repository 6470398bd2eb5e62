/*
 * Brings groups back from a set-aside folder into the data directory: their LstGrp and Indeks rows
 * out of the earlier settings.db, and their quote files. PutBackMissingGroups does this for the
 * current run's folder and only for groups that have no data.db now; FinishEarlierSetAsides does
 * it for leftover folders and also puts program files back. Both reach RestoreGroupRows through
 * RestoreRows, which copies rows in one transaction, limited to columns that both databases have.
 * The order matters: rows are read while the earlier settings are still in the folder, the
 * settings are dropped after that, and the folder goes last.
 */
#include "db/set_aside_groups.h"

#include <algorithm>
#include <exception>
#include <set>

#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/settings_location.h"
#include "db/statements.h"
#include "install/set_aside.h"
#include "logs/install_log.h"
#include "platform/file_attributes.h"
#include "platform/file_system.h"
#include "platform/machine.h"

namespace kestrova::db {
namespace {

// Changes ASCII letters only; other bytes, such as those of UTF-8 letters, pass through. It lets
// column names be compared whatever case a schema declares them in.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The upper-cased column names of TABLE in DB.
std::set<std::string> Columns(TDISQLite3Database& db, const std::string& table) {
  std::set<std::string> names;
  TSQLiteTable info(db, "PRAGMA TABLE_INFO(" + table + ")");
  for (; !info.Eof(); info.Next()) names.insert(Upper(info.FieldAsString("name")));
  return names;
}

// The columns of ROW's result that TARGET also has, less SKIP.
std::vector<std::string> Shared(const TSQLiteTable& row, const std::set<std::string>& target,
                                const std::set<std::string>& skip) {
  std::vector<std::string> shared;
  for (const std::string& name : row.ColumnNames()) {
    // Both lookups are exact, so a name counts as shared only when the result gives it in upper
    // case, as the sets hold it.
    if (!skip.count(name) && target.count(name)) shared.push_back(name);
  }
  return shared;
}

// Numbered parameters from FROM on: Placeholders(1, 3) gives "?1,?2,?3".
std::string Placeholders(std::size_t from, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += (i ? ",?" : "?") + std::to_string(from + i);
  return text;
}

// The brackets quote the names, so one that is also an SQL keyword still works: NAME and WL give
// "[NAME],[WL]".
std::string ColumnList(const std::vector<std::string>& columns) {
  std::string text;
  for (std::size_t i = 0; i < columns.size(); ++i) text += (i ? ",[" : "[") + columns[i] + "]";
  return text;
}

// Values come in the order of COLUMNS, so the value of columns[i] binds to parameter i + 1.
// Callers must build their SQL from the same list.
SqlParams Values(const TSQLiteTable& row, const std::vector<std::string>& columns) {
  SqlParams values;
  for (const std::string& name : columns) values.emplace_back(row.FieldAsString(name));
  return values;
}

// False when a statement failed.
bool RestoreLstGrp(TDISQLite3Database& current, TDISQLite3Database& old,
                   const std::set<std::string>& target, const std::string& group) {
  TSQLiteTable row(old, "SELECT * FROM LstGrp WHERE Name=?1", {group});
  // A group the earlier list did not know has nothing to restore, which counts as success.
  if (row.Eof()) return true;
  TSQLiteTable present(current, "SELECT NRID FROM LstGrp WHERE Name=?1", {group});
  if (!present.Eof()) {
    // The tick is this run's choice and stays as the renewed list has it.
    const std::vector<std::string> columns = Shared(row, target, {"NRID", "WL"});
    std::string sets;
    // With two shared columns A and B this gives "[A]=?1,[B]=?2", and the group name below binds
    // to ?3.
    for (std::size_t i = 0; i < columns.size(); ++i) {
      sets += (i ? ",[" : "[") + columns[i] + "]=?" + std::to_string(i + 1);
    }
    SqlParams values = Values(row, columns);
    // Must be appended last, because the WHERE clause numbers its parameter one past the columns.
    values.emplace_back(group);
    return WykonajSQL(
        current, "UPDATE LstGrp SET " + sets + " WHERE Name=?" + std::to_string(columns.size() + 1),
        values);
  }
  // The earlier number, unless the renewed list gave it to another group.
  TSQLiteTable taken(current, "SELECT NRID FROM LstGrp WHERE NRID=?1", {row.FieldAsString("NRID")});
  // When the number is taken, NRID is left out of the insert, so two groups never claim the same
  // one. WL is copied here, unlike in the update, since there is no current tick to keep.
  const std::vector<std::string> columns =
      Shared(row, target, taken.Eof() ? std::set<std::string>{} : std::set<std::string>{"NRID"});
  return WykonajSQL(current,
                    "INSERT INTO LstGrp (" + ColumnList(columns) + ") VALUES (" +
                        Placeholders(1, columns.size()) + ")",
                    Values(row, columns));
}

// False when a statement failed.
bool RestoreIndeks(TDISQLite3Database& current, TDISQLite3Database& old,
                   const std::set<std::string>& target, const std::string& group) {
  // The earlier rows replace the current ones and are not merged with them, so a group without
  // earlier rows ends with none. The caller's transaction brings the deleted rows back if a later
  // insert fails.
  if (!WykonajSQL(current, "DELETE FROM Indeks WHERE GRP=?1", {group})) return false;
  TSQLiteTable rows(old, "SELECT * FROM Indeks WHERE GRP=?1 ORDER BY NRId", {group});
  if (rows.Eof()) return true;
  // The earlier NRID is not carried over, as other groups' rows may hold that number now; the
  // ORDER BY above still keeps the rows' sequence.
  const std::vector<std::string> columns = Shared(rows, target, {"NRID"});
  const std::string insert = "INSERT INTO Indeks (" + ColumnList(columns) + ") VALUES (" +
                             Placeholders(1, columns.size()) + ")";
  for (; !rows.Eof(); rows.Next()) {
    if (!WykonajSQL(current, insert, Values(rows, columns))) return false;
  }
  return true;
}

std::string SettingsFile(const std::string& dataDir) { return DownloaderSettingsPath(dataDir); }

// True when the settings database at DATA_DIR lists at least one group.
bool ListsGroups(const std::string& dataDir, const std::string& key) {
  // A missing file, one that does not open, a LstGrp without a Name column and an empty list all
  // give false, and the caller then puts the whole earlier file back instead of single rows.
  if (!platform::FileExists(SettingsFile(dataDir))) return false;
  TDISQLite3Database db;
  if (!OpenSettingsForReading(db, platform::PathText(platform::HostPath(SettingsFile(dataDir))),
                              key))
    return false;
  if (!Columns(db, "LstGrp").count("NAME")) return false;
  TSQLiteTable count(db, "SELECT COUNT(*) AS N FROM LstGrp");
  return !count.Eof() && count.FieldAsString("N") != "0";
}

// Restores GROUPS' rows from FOLDER's earlier settings.db into the settings
// database at DATA_DIR (through CURRENT when given).
void RestoreRows(const std::string& folder, const std::string& dataDir, TDISQLite3Database* current,
                 const std::string& key, const std::vector<std::string>& groups,
                 logs::InstallLog* log) {
  const std::string old = install::SetAsideSettings(folder);
  if (old.empty() || groups.empty()) return;
  TDISQLite3Database own;
  // Without a connected CURRENT the function opens its own connection, which lasts until it
  // returns.
  if (!current || !current->Connected()) {
    if (!OtworzUstawienia(own, dataDir, key, nullptr)) {
      logs::DopiszLog(log, "Nie przywróciłem ! - " + SettingsFile(dataDir));
      return;
    }
    current = &own;
  }
  if (!RestoreGroupRows(*current, platform::PathText(platform::HostPath(old)), key, groups)) {
    logs::DopiszLog(log, "Nie przywróciłem ! - " + old);
  }
}

}  // namespace

// Returns false before changing anything when the earlier database cannot be opened. The column
// sets are read once for all groups, since the restore changes rows and not tables.
bool RestoreGroupRows(TDISQLite3Database& current, const std::string& oldHostFile,
                      const std::string& key, const std::vector<std::string>& groups) {
  TDISQLite3Database old;
  if (!OpenSettingsForReading(old, oldHostFile, key)) return false;
  const std::set<std::string> groupColumns = Columns(current, "LstGrp");
  const std::set<std::string> indexColumns = Columns(current, "Indeks");
  // All the groups' rows or none: a restore that fails half-way must not
  // leave a group without its current rows and with only some earlier ones.
  try {
    current.StartTransaction();
    for (const std::string& group : groups) {
      if (!RestoreLstGrp(current, old, groupColumns, group) ||
          !RestoreIndeks(current, old, indexColumns, group)) {
        current.Rollback();
        return false;
      }
    }
    current.Commit();
  } catch (const std::exception&) {
    try {
      // Rollback can itself throw, for example when no transaction was started; the caller must
      // still get false and not an exception.
      current.Rollback();
    } catch (const std::exception&) {
      // The engine ends the transaction with the connection at the latest.
    }
    return false;
  }
  return true;
}

// DATA_DIR must end with a separator, as paths are appended to it directly. If A has a data.db and
// B has none, A's set-aside file is dropped, while B gets its rows and file back.
void PutBackMissingGroups(const std::string& dataDir, TDISQLite3Database* current,
                          install::SetAsideRun& run, const std::string& key,
                          logs::InstallLog* log) {
  // A reference, so clearing it at the end also clears run.folder and marks the run as having
  // nothing set aside.
  std::string& folder = run.folder;
  if (folder.empty()) return;
  std::vector<std::string> missing;
  for (const std::string& group : install::SetAsideGroups(folder)) {
    // A data.db in the group's folder now is this run's: the earlier one
    // left with the folder's removal and a rebuild only ever renames a whole
    // new file into place.
    if (platform::FileExists(dataDir + "Data\\" + group + "\\data.db")) {
      install::DropGroupFile(folder, group);
    } else {
      missing.push_back(group);
    }
  }
  // The whole earlier file goes back only when there is no settings database at all; an existing
  // one gets just the missing groups' rows.
  if (!missing.empty() && !install::SetAsideSettings(folder).empty() &&
      !platform::FileExists(SettingsFile(dataDir))) {
    install::PutBackSettings(folder, dataDir, log);
  }
  // Must run before DropSettings, because it reads the earlier database from the folder.
  RestoreRows(folder, dataDir, current, key, missing, log);
  for (const std::string& group : missing) {
    // Only groups whose file really came back are reported as restored.
    if (install::PutBackGroupFile(folder, dataDir, group, log)) {
      run.restored.groups.push_back(group);
    }
  }
  install::DropSettings(folder);
  if (install::RemoveSetAsideFolderIfDone(folder)) folder.clear();
}

void FinishEarlierSetAsides(const std::string& dataDir, install::SetAsideRun& run,
                            const std::string& key, logs::InstallLog* log,
                            const std::string& chosenInstallDir) {
  for (const std::string& folder : install::LeftoverSetAsideFolders(dataDir)) {
    const std::string recorded = install::SetAsideInstallDir(folder);
    // A folder whose recorded install directory is not accepted is logged and left untouched.
    if (!install::IsProductInstallDir(recorded, chosenInstallDir, log)) {
      logs::DopiszLog(log, "Pomijam folder, który nie jest odłożoną wersją programu : " + folder +
                               " (" + recorded + ")");
      continue;
    }
    logs::DopiszLog(log, "Kończę przerwaną instalację : " + folder);
    for (const std::string& name : install::SetAsideProgramFiles(folder)) {
      install::PutBackProgramFile(folder, name, log);
    }
    // Listed once before any quote file is put back, so the rows and the files are restored for
    // the same groups.
    const std::vector<std::string> groups = install::SetAsideGroups(folder);
    if (!install::SetAsideSettings(folder).empty()) {
      // A current database that lists groups is kept and gets the earlier rows; otherwise the
      // earlier file is put back whole.
      if (ListsGroups(dataDir, key)) {
        RestoreRows(folder, dataDir, nullptr, key, groups, log);
      } else {
        install::PutBackSettings(folder, dataDir, log);
      }
    }
    for (const std::string& group : groups) install::PutBackGroupFile(folder, dataDir, group, log);
    install::DropSettings(folder);
    // The leftover folder may be the one RUN points to, which must not keep the path of a removed
    // folder.
    if (install::RemoveSetAsideFolderIfDone(folder) && run.folder == folder) run.folder.clear();
  }
}

}  // namespace kestrova::db
