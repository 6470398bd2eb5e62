/*
 * Builds the SQL of the settings tables and runs it against an open connection. Small clause
 * functions give the columns, kTables ties them to table names, and BuildSteps lays out creations,
 * indexes and added columns in the order they must run. SprawdzTabele walks that list, which is
 * built once, counts failures and stops early at a lock. Because creations say IF NOT EXISTS, a
 * table already in the file keeps the columns it has, so a column added to a clause function
 * reaches older files only through an upgrade step.
 */
#include "db/settings_schema.h"

#include <initializer_list>

#include "db/schema_upgrade.h"
#include "db/statements.h"
#include "logs/install_log.h"

namespace kestrova::db {
namespace {

using Clauses = std::vector<std::string>;

// The column clause forms of the settings tables.
std::string PrimaryKey(const std::string& name) { return "[" + name + "] INTEGER PRIMARY KEY"; }
// SQLite reads the double-quoted default as an empty string, and on an INTEGER column it stays
// empty text because it does not convert to a number. NotNullEmpty("Lp", "INTEGER") gives [Lp]
// INTEGER NOT NULL default "", so a row inserted without Lp holds '' there, neither NULL nor 0,
// and Lp = 0 does not find it.
std::string NotNullEmpty(const std::string& name, const std::string& type) {
  return "[" + name + "] " + type + " NOT NULL default \"\"";
}
// As NotNullEmpty without the space before the default's quotes, as the
// tables that use it have always been written.
std::string NotNullEmptyTight(const std::string& name, const std::string& type) {
  // The keyword ends at the quote, so both spellings define the same column; only the text that
  // SQLite stores for the table differs.
  return "[" + name + "] " + type + " NOT NULL default\"\"";
}
// With no NOT NULL and no default, a column left out of an insert reads as NULL instead of an
// empty string.
std::string PlainText(const std::string& name) { return "[" + name + "] Text"; }
std::string IntegerQuoted(const std::string& name) { return "[" + name + "] INTEGER \"\""; }

void AddNotNullEmpty(Clauses& clauses, std::initializer_list<const char*> names,
                     const std::string& type) {
  for (const char* name : names) clauses.push_back(NotNullEmpty(name, type));
}
// PREFIX1 .. PREFIX<count>, each a NotNullEmpty or a NotNullEmptyTight column.
void AddNumberedNotNullEmpty(Clauses& clauses, const std::string& prefix, int count,
                             const std::string& type) {
  for (int i = 1; i <= count; ++i)
    clauses.push_back(NotNullEmpty(prefix + std::to_string(i), type));
}
void AddNumberedNotNullEmptyTight(Clauses& clauses, const std::string& prefix, int count,
                                  const std::string& type) {
  for (int i = 1; i <= count; ++i) {
    clauses.push_back(NotNullEmptyTight(prefix + std::to_string(i), type));
  }
}

// Joins the clauses with commas in the order given, which becomes the column order. TABLE goes in
// without brackets, so it must be a plain identifier, and CLAUSES must not be empty, since SQLite
// refuses a table without columns.
std::string CreateTable(const std::string& table, const Clauses& clauses) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + table + " (";
  for (size_t i = 0; i < clauses.size(); ++i) {
    if (i) sql += ",";
    sql += clauses[i];
  }
  return sql + ")";
}

// IF NOT EXISTS looks at the index name alone: an index of that name stays as it is even if its
// column or uniqueness differs here, so a changed definition needs a new name to reach existing
// files.
std::string CreateIndex(bool unique, const std::string& index, const std::string& table,
                        const std::string& column) {
  // The conversion to std::string is needed because the conditional yields a plain character
  // pointer, to which the next literal cannot be added.
  return std::string(unique ? "CREATE UNIQUE INDEX IF NOT EXISTS "
                            : "CREATE INDEX IF NOT EXISTS ") +
         "[" + index + "] ON [" + table + "]([" + column + "]  ASC);";
}

Clauses Nad() {
  return {PrimaryKey("NRId"),
          NotNullEmpty("OdpNa", "INTEGER"),
          NotNullEmpty("Lst", "INTEGER"),
          NotNullEmpty("Temat", "varchar(50)"),
          NotNullEmpty("Nadawca", "varchar(50)"),
          PlainText("Body")};
}

Clauses Pliki() {
  // The key here is Id, while NRID is an ordinary text column. SQLite ignores case in column
  // names, so adding the NRId key that the other tables have would clash with NRID and make the
  // creation fail.
  return {PrimaryKey("Id"),
          NotNullEmpty("NrSRV", "INTEGER"),
          NotNullEmpty("GRP", "INTEGER"),
          NotNullEmpty("Nazwa", "varchar(50)"),
          NotNullEmpty("Rodz", "INTEGER"),
          NotNullEmpty("IsFolder", "INTEGER"),
          NotNullEmpty("Opis", "varchar(255)"),
          NotNullEmpty("NRID", "varchar(32)"),
          NotNullEmpty("Size", "varchar(10)"),
          NotNullEmpty("MD5", "varchar(32)"),
          NotNullEmpty("Del", "varchar(1)"),
          NotNullEmpty("Data", "varchar(10)")};
}

// LstSPR and LstWL come only from the upgrade that follows at once.
Clauses Lista() {
  return {PrimaryKey("NRId"),
          NotNullEmpty("Nazwa", "varchar(50)"),
          NotNullEmpty("Numer", "INTEGER"),
          NotNullEmpty("Upr", "INTEGER"),
          NotNullEmpty("NrSRV", "INTEGER"),
          NotNullEmpty("Opis", "varchar(255)"),
          NotNullEmpty("LstID", "varchar(5)"),
          NotNullEmpty("LstDT", "varchar(10)"),
          NotNullEmpty("Pliki", "varchar(1)"),
          NotNullEmpty("WL", "varchar(1)"),
          NotNullEmpty("LstTM", "varchar(8)")};
}

Clauses Pobrane() {
  return {PrimaryKey("NRId"), NotNullEmpty("Plik", "varchar(50)"),
          NotNullEmpty("Data", "varchar(10)"), NotNullEmpty("Godz", "varchar(10)")};
}

Clauses Foto() {
  return {PrimaryKey("NRId"), NotNullEmpty("ID", "varchar(10)"),
          NotNullEmpty("MD5", "varchar(255)")};
}

Clauses LstSet() {
  return {PrimaryKey("NRId"), NotNullEmpty("Nazwa", "varchar(10)"),
          NotNullEmpty("Wart", "varchar(50)")};
}

Clauses FileVer() {
  return {PrimaryKey("NRId"),
          NotNullEmpty("Nazwa", "varchar(50)"),
          NotNullEmpty("Wersja", "varchar(32)"),
          NotNullEmpty("MD", "varchar(32)"),
          NotNullEmpty("ZIP", "varchar(50)"),
          NotNullEmpty("Data", "varchar(10)"),
          NotNullEmpty("Godz", "varchar(8)")};
}

Clauses Indeks() {
  // GRP, Lp and, from the numbered columns below, G1 are indexed in BuildSteps, so renaming one of
  // them means changing its index too. DO is an SQL keyword; the brackets keep it usable as a
  // column name, and queries do well to bracket it likewise.
  Clauses c{PrimaryKey("NRId"),
            NotNullEmpty("Lp", "INTEGER"),
            NotNullEmpty("GRP", "varchar(100)"),
            NotNullEmpty("PLK", "varchar(100)"),
            NotNullEmpty("FN", "varchar(255)"),
            NotNullEmpty("TCK", "varchar(10)"),
            NotNullEmpty("ZIP", "varchar(20)"),
            NotNullEmpty("OD", "varchar(10)"),
            NotNullEmpty("DO", "varchar(10)")};
  AddNumberedNotNullEmpty(c, "G", 7, "varchar(50)");
  AddNotNullEmpty(c, {"LA", "WK", "DWK"}, "varchar(15)");
  AddNotNullEmpty(c, {"CZ", "DCZ"}, "varchar(20)");
  AddNumberedNotNullEmpty(c, "R", 10, "varchar(50)");
  return c;
}

Clauses LstGrp() {
  Clauses c{PrimaryKey("NRID"),
            NotNullEmpty("Lp", "varchar(3)"),
            NotNullEmpty("Name", "varchar(50)"),
            NotNullEmpty("ChngDT", "varchar(10)"),
            NotNullEmpty("ChngTI", "varchar(8)"),
            NotNullEmpty("DateZP", "varchar(10)"),
            NotNullEmpty("TimeZP", "varchar(8)"),
            NotNullEmpty("Count", "varchar(10)")};
  AddNumberedNotNullEmpty(c, "G", 7, "varchar(50)");
  c.push_back(NotNullEmpty("AnFund", "varchar(50)"));
  AddNotNullEmpty(c, {"WL", "NP", "NZ", "NI", "OnSRV"}, "INTEGER");
  return c;
}

Clauses Ulubione() {
  Clauses c{PrimaryKey("NRId"), NotNullEmpty("ID", "varchar(50)")};
  AddNumberedNotNullEmptyTight(c, "R", 5, "varchar(15)");
  return c;
}

Clauses ApiProwLst() {
  Clauses c{PrimaryKey("NRId"), NotNullEmpty("Nazwa", "varchar(50)"),
            NotNullEmpty("Rodzaj", "varchar(50)")};
  AddNumberedNotNullEmptyTight(c, "R", 5, "varchar(15)");
  return c;
}

Clauses ApiProw() {
  Clauses c{PrimaryKey("NRId"), NotNullEmpty("Numer", "varchar(50)"),
            NotNullEmpty("DO", "varchar(50)"), NotNullEmpty("Prow", "varchar(50)")};
  AddNumberedNotNullEmptyTight(c, "R", 5, "varchar(15)");
  return c;
}

Clauses ApiPortfel() {
  Clauses c{PrimaryKey("NRId"), NotNullEmpty("Portfel", "varchar(50)"),
            NotNullEmpty("Walor", "varchar(50)"), NotNullEmpty("WalorID", "varchar(10)")};
  // A varchar column has text affinity and SQLite does not enforce its length. A number written to
  // Szt or Kwota is therefore kept as text, and sorting on the column puts 10 before 9 unless the
  // query casts it.
  AddNotNullEmpty(
      c, {"Szt", "Kwota", "Data", "Podatek", "Prowizja", "Operacja", "WALUTA", "WartJ", "DOKL"},
      "varchar(50)");
  c.push_back(NotNullEmptyTight("ID", "varchar(15)"));
  AddNumberedNotNullEmptyTight(c, "R", 15, "varchar(15)");
  return c;
}

Clauses ApiPortfelLst() {
  Clauses c{PrimaryKey("NRId"), NotNullEmpty("Nazwa", "varchar(50)"),
            NotNullEmpty("User", "varchar(10)")};
  AddNotNullEmpty(c,
                  {"DataPrzel", "Send_Data", "Send_Value", "Send", "Send_Rodz", "Send_Warunek",
                   "Send_By", "Send_Text"},
                  "varchar(50)");
  c.push_back(NotNullEmptyTight("ID", "varchar(15)"));
  AddNumberedNotNullEmptyTight(c, "R", 15, "varchar(15)");
  return c;
}

Clauses ApiGrpLst() {
  Clauses c{PrimaryKey("NRId"), NotNullEmpty("GRP", "varchar(50)"),
            NotNullEmpty("User", "varchar(50)"), NotNullEmptyTight("ID", "varchar(15)")};
  AddNumberedNotNullEmptyTight(c, "R", 15, "varchar(15)");
  return c;
}

Clauses ApiPanel() {
  Clauses c{PrimaryKey("NRId")};
  // These 46 names, the key, ID and R1 to R30 make 78 columns. A name repeated here, even in
  // different case, makes SQLite refuse the whole table.
  AddNotNullEmpty(c,
                  {"NAZWA",
                   "USER",
                   "CB_OUT",
                   "CB_PRZEBIEG",
                   "CB_ZA_OKRES",
                   "DataStart",
                   "DataStop",
                   "PanelDat",
                   "PanelSKL",
                   "CB_SKL",
                   "OFE_Zakladka",
                   "OFE_notStartDT",
                   "OFE_notStopDT",
                   "OFE_notOkres",
                   "OFE_notRodzajWyk",
                   "OFE_notPrzebieg",
                   "OFE_kapStartDT",
                   "OFE_kapStopDT",
                   "OFE_kapSKl",
                   "OFE_kapIdx",
                   "OFE_kapWykres",
                   "OFE_kapPrzysz",
                   "OFE_kapDelta",
                   "OFE_transStartOFE",
                   "OFE_transSkl",
                   "OFE_transInxSkl",
                   "OFE_transStartDT",
                   "OFE_transStopDT",
                   "OFE_transRok",
                   "OFE_transMies",
                   "OFE_prowTbl",
                   "OFE_prowSkl",
                   "OFE_prowIdx",
                   "OFE_prowStartDT",
                   "OFE_prowStopDT",
                   "OFE_prowRozciagnij",
                   "OFE_zarzRok",
                   "OFE_zarzOpl",
                   "OFE_zarzIdx",
                   "OFE_zarzKap",
                   "OFE_zarzSkl",
                   "OFE_zarzRozciagnij",
                   "OFE_mrOkres",
                   "OFE_mrRok",
                   "OFE_mrMies",
                   "OFE_mrRodz"},
                  "varchar(50)");
  c.push_back(NotNullEmptyTight("ID", "varchar(15)"));
  AddNumberedNotNullEmptyTight(c, "R", 30, "varchar(15)");
  return c;
}

Clauses ApiPrzebiegi() {
  Clauses c{PrimaryKey("NRId"),
            NotNullEmpty("NAZWA", "varchar(50)"),
            NotNullEmpty("PLIK", "varchar(50)"),
            NotNullEmpty("PANEL", "varchar(20)"),
            NotNullEmptyTight("GRUBOSC", "varchar(2)"),
            NotNullEmptyTight("KOLOR", "varchar(15)"),
            NotNullEmptyTight("SLUPEK", "varchar(15)"),
            NotNullEmptyTight("RODZ", "varchar(1)"),
            NotNullEmptyTight("JEDN", "varchar(3)"),
            NotNullEmptyTight("OPIS", "varchar(255)"),
            NotNullEmptyTight("ID", "varchar(15)")};
  AddNumberedNotNullEmptyTight(c, "R", 15, "varchar(15)");
  return c;
}

Clauses ApiGrp() {
  Clauses c{PrimaryKey("NRId"),
            NotNullEmpty("Nazwa", "varchar(50)"),
            NotNullEmpty("Hide", "varchar(1)"),
            NotNullEmpty("UST1", "varchar(10)"),
            NotNullEmptyTight("UST2", "varchar(10)"),
            NotNullEmptyTight("ID", "varchar(15)")};
  AddNumberedNotNullEmptyTight(c, "R", 15, "varchar(15)");
  return c;
}

Clauses ApiUser() {
  Clauses c{PrimaryKey("NRId"),
            IntegerQuoted("GRUPA"),
            NotNullEmpty("Nazwa", "varchar(50)"),
            NotNullEmpty("Imie", "varchar(20)"),
            NotNullEmpty("Nazw", "varchar(30)"),
            NotNullEmpty("Mail", "varchar(30)"),
            NotNullEmpty("Tel", "varchar(15)"),
            NotNullEmpty("UST1", "varchar(10)"),
            NotNullEmpty("UST2", "varchar(10)"),
            NotNullEmptyTight("Hide", "varchar(50)"),
            NotNullEmptyTight("ID", "varchar(15)")};
  AddNumberedNotNullEmptyTight(c, "R", 30, "varchar(15)");
  return c;
}

// Pairs a table's SQL name with the function that lists its columns; the function runs at each
// lookup, so nothing is cached here.
struct TableDefinition {
  const char* name;
  Clauses (*clauses)();
};

// The order here has no effect, as BuildSteps decides when a table is made. What counts is that
// each name passed to its table() helper stands here in the same spelling; otherwise the step gets
// empty SQL.
const TableDefinition kTables[] = {
    {"Nad", Nad},
    {"Pliki", Pliki},
    {"Lista", Lista},
    {"Pobrane", Pobrane},
    {"Foto", Foto},
    {"LstSet", LstSet},
    {"FileVer", FileVer},
    {"Indeks", Indeks},
    {"LstGrp", LstGrp},
    {"ULUBIONE", Ulubione},
    {"API_PROW_LST", ApiProwLst},
    {"API_PROW", ApiProw},
    {"API_PORTFEL", ApiPortfel},
    {"API_PORTFEL_LST", ApiPortfelLst},
    {"API_GRP_LST", ApiGrpLst},
    {"API_PANEL", ApiPanel},
    {"API_PRZEBIEGI", ApiPrzebiegi},
    {"API_GRP", ApiGrp},
    {"API_USER", ApiUser},
};

// A table's creation must come before its indexes and upgrades, because each step works on what
// earlier ones left in the file. Pliki, for instance, gives one creation, then one step per column
// from UpgradeStepsOf, then IDX_Pliki. An index on a column that only an upgrade adds would have
// to follow that upgrade.
std::vector<SchemaStep> BuildSteps() {
  std::vector<SchemaStep> steps;
  auto table = [&](const std::string& name) {
    steps.push_back({SchemaStep::Kind::Table, name, CreateTableSql(name), {}, {}});
  };
  auto index = [&](bool unique, const std::string& name, const std::string& on,
                   const std::string& column) {
    // For an index step the name is that of the index; the table it belongs to appears only inside
    // the SQL.
    steps.push_back({SchemaStep::Kind::Index, name, CreateIndex(unique, name, on, column), {}, {}});
  };
  auto upgrade = [&](const std::string& name) {
    for (const UpgradeStep& step : UpgradeStepsOf(name)) {
      // The SQL stays empty: RunStep hands the table, column and type clause to DodajKolumne
      // instead.
      steps.push_back({SchemaStep::Kind::Upgrade, name, {}, step.column, step.typeClause});
    }
  };
  table("Nad");
  table("Pliki");
  upgrade("Pliki");
  index(true, "IDX_Pliki", "Pliki", "Id");
  table("Lista");
  // Being unique, this index refuses a second Lista row with the same NrSRV, including two rows
  // that both leave it at the empty default. If the file already holds such duplicates, the index
  // cannot be created and the step counts as failed.
  index(true, "IDX_Lista", "Lista", "NrSRV");
  upgrade("Lista");
  table("Pobrane");
  table("Foto");
  index(false, "IDX_FOTO", "Foto", "ID");
  table("LstSet");
  index(false, "IDX_LSTSET", "LstSet", "Nazwa");
  table("FileVer");
  index(false, "IDX_FILEVER", "FileVer", "Nazwa");
  table("Indeks");
  index(false, "IDX_Indeks", "Indeks", "GRP");
  index(false, "IDX_Indeks2", "Indeks", "Lp");
  index(false, "IDX_Indeks3", "Indeks", "G1");
  // LstGrp and API_PORTFEL must be in this loop or earlier, as the index and the upgrade after it
  // rely on them.
  for (const char* name : {"LstGrp", "ULUBIONE", "API_PROW_LST", "API_PROW", "API_PORTFEL"}) {
    table(name);
  }
  // The group list is merged and ticked group by group, each found by name.
  index(false, "IDX_LSTGRP", "LstGrp", "Name");
  upgrade("API_PORTFEL");
  table("API_PORTFEL_LST");
  upgrade("API_PORTFEL_LST");
  for (const char* name : {"API_GRP_LST", "API_PANEL", "API_PRZEBIEGI", "API_GRP", "API_USER"}) {
    table(name);
  }
  return steps;
}

}  // namespace

std::string CreateTableSql(const std::string& table) {
  // The comparison respects case although SQLite does not: "LstGrp" is found, while "lstgrp" falls
  // through to the empty string returned for an unknown table.
  for (const TableDefinition& definition : kTables) {
    if (table == definition.name) return CreateTable(definition.name, definition.clauses());
  }
  return {};
}

const std::vector<SchemaStep>& SettingsSchemaSteps() {
  // Built at the first call and kept until the program ends, so callers may hold the reference;
  // C++ makes this initialization happen once even when threads arrive together.
  static const std::vector<SchemaStep> steps = BuildSteps();
  return steps;
}

namespace {

// True when the latest failure on DB was another connection's lock that
// outlasted the busy timeout.
bool LockedOut(TDISQLite3Database& db) {
  // Without a handle there is no connection to ask, so the failure is not taken for a lock.
  if (!db.Handle()) return false;
  // SQLite reports the latest call on the handle, so ask right after the failed step, before
  // anything else uses the connection. The mask reduces an extended code to its primary one: 517
  // (SQLITE_BUSY_SNAPSHOT) becomes 5, SQLITE_BUSY.
  const int code = sqlite3_errcode(db.Handle()) & 0xFF;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// A table's creation; a failure is logged with the engine's message, so
// that a file that cannot be written shows in the log.
bool CreateTableStep(TDISQLite3Database& db, const SchemaStep& step, logs::InstallLog* log) {
  try {
    // A false result is turned into an exception so that it reaches the same log line as a thrown
    // error. The engine's message is asked for only while connected.
    if (!WykonajSQL(db, step.sql)) {
      throw DatabaseError(db.Connected() ? db.LastError() : "Database not open");
    }
    return true;
  } catch (const std::exception& e) {
    logs::DopiszLog(log, "Nie utworzyłem tabeli " + step.name + " : " + e.what());
    return false;
  }
}

// One step of the check; false when its statement failed.
bool RunStep(TDISQLite3Database& db, const SchemaStep& step, logs::InstallLog* log) {
  switch (step.kind) {
    case SchemaStep::Kind::Table:
      return CreateTableStep(db, step, log);
    case SchemaStep::Kind::Index:
      return WykonajSQL(db, step.sql);  // a failing index is passed over without a line
    case SchemaStep::Kind::Upgrade:
      // Like a failed index, a false result here writes no line in this function; it shows only in
      // the count kept by SprawdzTabele.
      return DodajKolumne(db, step.name, step.column, step.typeClause);
  }
  return false;
}

}  // namespace

SchemaCheck SprawdzTabele(TDISQLite3Database& db, logs::InstallLog* log) {
  logs::DopiszLog(log, "Sprawdzam tabele");
  SchemaCheck check;
  // No transaction is opened around the steps, so those already done stay when a later one fails,
  // and a later run passes over the tables and indexes that exist.
  for (const SchemaStep& step : SettingsSchemaSteps()) {
    if (RunStep(db, step, log)) continue;
    ++check.failedStatements;
    // Other failures let the check go on, so two of them give failedStatements 2 and locked false.
    // A lock ends it, since every remaining statement could wait out the busy timeout again: at
    // the wizard's 5000 ms, the 28 table and index steps alone could take 140 seconds.
    if (LockedOut(db)) {
      check.locked = true;
      break;
    }
  }
  // Written after an early stop as well, so this line does not show success; the returned counts
  // do.
  logs::DopiszLog(log, "Sprawdzilem tabele podstawowe");
  return check;
}

}  // namespace kestrova::db
