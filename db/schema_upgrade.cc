#include "db/schema_upgrade.h"

#include <exception>

#include "db/query_table.h"
#include "db/statements.h"
#include "platform/case_fold.h"

namespace kestrova::db {
namespace {

// The upgrade clauses; the first four begin with a blank, which gives two
// blanks after the column name, and the last has no blank before the quotes.
constexpr const char* kVarchar32Column = " varchar(32) NOT NULL default \"\";";
constexpr const char* kVarchar10Column = " varchar(10) NOT NULL default \"\";";
constexpr const char* kVarchar1Column = " varchar(1) NOT NULL default \"\";";
constexpr const char* kPortfolioColumn = "varchar(15) NOT NULL default\"\";";

std::vector<UpgradeStep> PortfolioSteps(const std::string& table) {
  std::vector<UpgradeStep> steps{{table, "ID", kPortfolioColumn}};
  for (int i = 1; i <= 15; ++i) steps.push_back({table, "R" + std::to_string(i), kPortfolioColumn});
  return steps;
}

}  // namespace

std::vector<UpgradeStep> UpgradeStepsOf(const std::string& table) {
  if (table == "Pliki") {
    return {{"Pliki", "NRID", kVarchar32Column},
            {"Pliki", "Size", kVarchar10Column},
            {"Pliki", "MD5", kVarchar32Column},
            {"Pliki", "Del", kVarchar1Column}};
  }
  if (table == "Lista") {
    return {{"Lista", "LstID", "varchar(5) NOT NULL default \"\";"},
            {"Lista", "LstDT", "varchar(10) NOT NULL default \"\";"},
            {"Lista", "LstTM", "varchar(8) NOT NULL default \"\";"},
            {"Lista", "LstSPR", "varchar(1) NOT NULL default \"1\";"},
            {"Lista", "LstWL", "varchar(1) NOT NULL default \"1\";"},
            {"Lista", "Pliki", "varchar(1) NOT NULL default \"0\";"}};
  }
  if (table == "API_PORTFEL" || table == "API_PORTFEL_LST") return PortfolioSteps(table);
  return {};
}

std::string AddColumnSql(const UpgradeStep& step) {
  return "ALTER TABLE " + step.table + " ADD COLUMN [" + step.column + "] " + step.typeClause;
}

bool DodajKolumne(TDISQLite3Database& db, const std::string& table, const std::string& column,
                  const std::string& typeClause) {
  try {
    TSQLiteTable columns(db, "PRAGMA TABLE_INFO(" + table + ")");
    bool tableExists = false;
    for (; !columns.Eof(); columns.Next()) {
      tableExists = true;
      if (platform::EqualsIgnoreCase(columns.FieldAsString("name"), column)) return true;
    }
    // A missing table gains nothing; the statement would only fail.
    if (!tableExists) return true;
    return WykonajSQL(db, AddColumnSql({table, column, typeClause}));
  } catch (const std::exception&) {
    // An upgrade step never stops the schema check.
    return false;
  }
}

}  // namespace kestrova::db
