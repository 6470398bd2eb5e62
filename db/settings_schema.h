// The schema of settings.db: every table and index the wizard makes sure of
// each time it opens the file (SprawdzTabele), in its fixed order.
#pragma once

#include <string>
#include <vector>

#include "db/sqlite_connection.h"

namespace kestrova::logs {
class InstallLog;
}

namespace kestrova::db {

/// One step of the schema check.
struct SchemaStep {
  enum class Kind { Table, Index, Upgrade };
  Kind kind;
  std::string name;    // table or index name; the table for an upgrade step
  std::string sql;     // the statement (empty for an upgrade step)
  std::string column;  // upgrade step: the column and its type clause
  std::string typeClause;
};

/// Every step of SprawdzTabele in its order: 19 tables, 8 indexes and the
/// upgrade steps of Pliki, Lista, API_PORTFEL and API_PORTFEL_LST.
const std::vector<SchemaStep>& SettingsSchemaSteps();

/// The creation statement of the named table, empty for an unknown name.
std::string CreateTableSql(const std::string& table);

/// What one schema check came to.
struct SchemaCheck {
  /// Statements of the check that the engine refused.
  int failedStatements = 0;
  /// The check ended early: another connection kept the file locked for
  /// longer than the busy timeout, and every further statement would only
  /// have waited as long again.
  bool locked = false;
  bool Complete() const { return failedStatements == 0 && !locked; }
};

/// Creates every missing table and index and adds the columns older tables
/// lack, logging "Sprawdzam tabele" before and "Sprawdzilem tabele
/// podstawowe" after; a table whose creation fails is logged as "Nie
/// utworzyłem tabeli NAME : MESSAGE" and the next step runs, unless the
/// failure was the file being locked: then the check ends there.
SchemaCheck SprawdzTabele(TDISQLite3Database& db, logs::InstallLog* log);

}  // namespace kestrova::db
