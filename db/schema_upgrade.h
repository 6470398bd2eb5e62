// The additive upgrade of settings.db: columns that older versions of a
// table lack are added with their defaults; nothing is dropped or renamed.
#pragma once

#include <string>
#include <vector>

#include "db/sqlite_connection.h"

namespace kestrova::db {

/// One column that the upgrade adds to an older table.
struct UpgradeStep {
  std::string table;
  std::string column;
  std::string typeClause;  // exactly as it follows "] " in the statement
};

/// The upgrade steps of TABLE ("Pliki", "Lista", "API_PORTFEL",
/// "API_PORTFEL_LST"), in their order; empty for any other table.
std::vector<UpgradeStep> UpgradeStepsOf(const std::string& table);

/// "ALTER TABLE " + table + " ADD COLUMN [" + column + "] " + type clause.
std::string AddColumnSql(const UpgradeStep& step);

/// Adds the column unless the table already has one of that name (letter
/// case ignored). A table that does not exist gains nothing. Never raises;
/// false when a statement failed (the column may then be missing).
bool DodajKolumne(TDISQLite3Database& db, const std::string& table, const std::string& column,
                  const std::string& typeClause);

}  // namespace kestrova::db
