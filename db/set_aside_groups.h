// The groups' part of a reinstallation's set-aside folder: each group whose
// new data.db was not built gets its earlier data.db back together with its
// LstGrp row and Indeks rows as the earlier settings.db had them, while the
// renewed settings.db stays in place. Also the finishing of the folders that
// an interrupted run left. Main thread only; DATA_DIR is the data directory
// (a Windows path ending with "\").
#pragma once

#include <string>
#include <vector>

#include "db/sqlite_connection.h"
#include "install/set_aside.h"

namespace kestrova::logs {
class InstallLog;
}

namespace kestrova::db {

/// Copies GROUPS' rows of the earlier settings.db at OLD_HOST_FILE into the
/// open settings database CURRENT, in one transaction: each group's LstGrp
/// row takes the earlier row's values but its tick WL (inserted whole when
/// the renewed list has no such group), and its Indeks rows are replaced by
/// the earlier ones. Only the columns both databases know are copied; KEY
/// opens the earlier file. False when the earlier file cannot be read or a
/// statement fails; CURRENT then keeps all its rows as they were.
bool RestoreGroupRows(TDISQLite3Database& current, const std::string& oldHostFile,
                      const std::string& key, const std::vector<std::string>& groups);

/// After the download: every group of RUN's set-aside folder without a new
/// data.db gets its earlier data.db and rows back (listed in RUN's restored
/// parts); the other set-aside copies and the earlier settings.db are
/// dropped and the folder is removed when nothing waits in it any more.
/// CURRENT is the wizard's connection when it is still open, else null (a
/// connection of its own is opened); KEY is the database key; the lines go
/// to LOG.
void PutBackMissingGroups(const std::string& dataDir, TDISQLite3Database* current,
                          install::SetAsideRun& run, const std::string& key, logs::InstallLog* log);

/// Finishes what earlier runs set aside and left in DATA_DIR's Backup (a run
/// that ended before it could, or this run when its installation stopped):
/// every program file and data.db still there is put back, the groups' rows
/// with them, and the folders are removed. A settings.db that lists no group
/// is not a renewed one: the earlier settings.db then takes its place. A
/// finished folder that was RUN's is no longer RUN's; KEY is the database key;
/// the lines go to LOG.
/// Only what this product set aside is finished: a folder whose record does
/// not name the product's installation directory (the product key's
/// "Katalog" or CHOSEN_INSTALL_DIR, the run's choice when it is known) is
/// left where it is, with a line in the install log.
void FinishEarlierSetAsides(const std::string& dataDir, install::SetAsideRun& run,
                            const std::string& key, logs::InstallLog* log,
                            const std::string& chosenInstallDir = "");

}  // namespace kestrova::db
