/*
 * Pins down the layout of settings.db by spelling out each creation, index and upgrade statement
 * and comparing that text with what SettingsSchemaSteps yields and with what SQLite records after
 * SprawdzTabele has run. The literals at the top feed two small rewriting helpers, which turn a
 * statement into the form SQLite stores. A fixture holds one connection, opened per test on a file
 * of its own, and reads tables back as lists of strings. The tests then take the check through a
 * new file, a second run, old tables, a connection that refuses writes and a file locked by
 * another connection. Because the comparisons are by exact text, a schema change has to be made in
 * these literals as well, down to the spaces.
 */
#include "db/settings_schema.h"

#include <gtest/gtest.h>

#include <map>

#include "db/query_table.h"
#include "db/schema_upgrade.h"
#include "db/statements.h"
#include "settings_test_support.h"

namespace kestrova::db {
namespace {

namespace fs = std::filesystem;
using test_support::ReadHostFile;
using test_support::SettingsTest;

// The name serves twice: as the key under which the order test picks a statement, and as the name
// looked up in sqlite_master. It must therefore match the object name inside sql, letter case
// included, since the std::map lookups are case sensitive even though SQLite's own names are not.
struct Named {
  const char* name;
  std::string sql;
};

// The creation statements of settings.db, written out in full.
const Named kTableStatements[] = {
    {"Nad", R"(CREATE TABLE IF NOT EXISTS Nad ([NRId] INTEGER PRIMARY KEY)"
            R"(,[OdpNa] INTEGER NOT NULL default "",[Lst] INTEGER NOT NULL default "")"
            R"(,[Temat] varchar(50) NOT NULL default "",[Nadawca] varchar(50) NOT NULL default "")"
            R"(,[Body] Text))"},
    {"Pliki", R"(CREATE TABLE IF NOT EXISTS Pliki ([Id] INTEGER PRIMARY KEY)"
              R"(,[NrSRV] INTEGER NOT NULL default "",[GRP] INTEGER NOT NULL default "")"
              R"(,[Nazwa] varchar(50) NOT NULL default "",[Rodz] INTEGER NOT NULL default "")"
              R"(,[IsFolder] INTEGER NOT NULL default "",[Opis] varchar(255) NOT NULL default "")"
              R"(,[NRID] varchar(32) NOT NULL default "",[Size] varchar(10) NOT NULL default "")"
              R"(,[MD5] varchar(32) NOT NULL default "",[Del] varchar(1) NOT NULL default "")"
              R"(,[Data] varchar(10) NOT NULL default ""))"},
    {"Lista", R"(CREATE TABLE IF NOT EXISTS Lista ([NRId] INTEGER PRIMARY KEY)"
              R"(,[Nazwa] varchar(50) NOT NULL default "",[Numer] INTEGER NOT NULL default "")"
              R"(,[Upr] INTEGER NOT NULL default "",[NrSRV] INTEGER NOT NULL default "")"
              R"(,[Opis] varchar(255) NOT NULL default "",[LstID] varchar(5) NOT NULL default "")"
              R"(,[LstDT] varchar(10) NOT NULL default "",[Pliki] varchar(1) NOT NULL default "")"
              R"(,[WL] varchar(1) NOT NULL default "",[LstTM] varchar(8) NOT NULL default ""))"},
    {"Pobrane", R"(CREATE TABLE IF NOT EXISTS Pobrane ([NRId] INTEGER PRIMARY KEY)"
                R"(,[Plik] varchar(50) NOT NULL default "",[Data] varchar(10) NOT NULL default "")"
                R"(,[Godz] varchar(10) NOT NULL default ""))"},
    {"Foto", R"(CREATE TABLE IF NOT EXISTS Foto ([NRId] INTEGER PRIMARY KEY)"
             R"(,[ID] varchar(10) NOT NULL default "",[MD5] varchar(255) NOT NULL default ""))"},
    {"LstSet",
     R"(CREATE TABLE IF NOT EXISTS LstSet ([NRId] INTEGER PRIMARY KEY)"
     R"(,[Nazwa] varchar(10) NOT NULL default "",[Wart] varchar(50) NOT NULL default ""))"},
    {"FileVer",
     R"(CREATE TABLE IF NOT EXISTS FileVer ([NRId] INTEGER PRIMARY KEY)"
     R"(,[Nazwa] varchar(50) NOT NULL default "",[Wersja] varchar(32) NOT NULL default "")"
     R"(,[MD] varchar(32) NOT NULL default "",[ZIP] varchar(50) NOT NULL default "")"
     R"(,[Data] varchar(10) NOT NULL default "",[Godz] varchar(8) NOT NULL default ""))"},
    {"Indeks", R"(CREATE TABLE IF NOT EXISTS Indeks ([NRId] INTEGER PRIMARY KEY)"
               R"(,[Lp] INTEGER NOT NULL default "",[GRP] varchar(100) NOT NULL default "")"
               R"(,[PLK] varchar(100) NOT NULL default "",[FN] varchar(255) NOT NULL default "")"
               R"(,[TCK] varchar(10) NOT NULL default "",[ZIP] varchar(20) NOT NULL default "")"
               R"(,[OD] varchar(10) NOT NULL default "",[DO] varchar(10) NOT NULL default "")"
               R"(,[G1] varchar(50) NOT NULL default "",[G2] varchar(50) NOT NULL default "")"
               R"(,[G3] varchar(50) NOT NULL default "",[G4] varchar(50) NOT NULL default "")"
               R"(,[G5] varchar(50) NOT NULL default "",[G6] varchar(50) NOT NULL default "")"
               R"(,[G7] varchar(50) NOT NULL default "",[LA] varchar(15) NOT NULL default "")"
               R"(,[WK] varchar(15) NOT NULL default "",[DWK] varchar(15) NOT NULL default "")"
               R"(,[CZ] varchar(20) NOT NULL default "",[DCZ] varchar(20) NOT NULL default "")"
               R"(,[R1] varchar(50) NOT NULL default "",[R2] varchar(50) NOT NULL default "")"
               R"(,[R3] varchar(50) NOT NULL default "",[R4] varchar(50) NOT NULL default "")"
               R"(,[R5] varchar(50) NOT NULL default "",[R6] varchar(50) NOT NULL default "")"
               R"(,[R7] varchar(50) NOT NULL default "",[R8] varchar(50) NOT NULL default "")"
               R"(,[R9] varchar(50) NOT NULL default "",[R10] varchar(50) NOT NULL default ""))"},
    {"LstGrp",
     R"(CREATE TABLE IF NOT EXISTS LstGrp ([NRID] INTEGER PRIMARY KEY)"
     R"(,[Lp] varchar(3) NOT NULL default "",[Name] varchar(50) NOT NULL default "")"
     R"(,[ChngDT] varchar(10) NOT NULL default "",[ChngTI] varchar(8) NOT NULL default "")"
     R"(,[DateZP] varchar(10) NOT NULL default "",[TimeZP] varchar(8) NOT NULL default "")"
     R"(,[Count] varchar(10) NOT NULL default "",[G1] varchar(50) NOT NULL default "")"
     R"(,[G2] varchar(50) NOT NULL default "",[G3] varchar(50) NOT NULL default "")"
     R"(,[G4] varchar(50) NOT NULL default "",[G5] varchar(50) NOT NULL default "")"
     R"(,[G6] varchar(50) NOT NULL default "",[G7] varchar(50) NOT NULL default "")"
     R"(,[AnFund] varchar(50) NOT NULL default "",[WL] INTEGER NOT NULL default "")"
     R"(,[NP] INTEGER NOT NULL default "",[NZ] INTEGER NOT NULL default "")"
     R"(,[NI] INTEGER NOT NULL default "",[OnSRV] INTEGER NOT NULL default ""))"},
    {"ULUBIONE", R"(CREATE TABLE IF NOT EXISTS ULUBIONE ([NRId] INTEGER PRIMARY KEY)"
                 R"(,[ID] varchar(50) NOT NULL default "",[R1] varchar(15) NOT NULL default"")"
                 R"(,[R2] varchar(15) NOT NULL default"",[R3] varchar(15) NOT NULL default"")"
                 R"(,[R4] varchar(15) NOT NULL default"",[R5] varchar(15) NOT NULL default""))"},
    {"API_PROW_LST",
     R"(CREATE TABLE IF NOT EXISTS API_PROW_LST ([NRId] INTEGER PRIMARY KEY)"
     R"(,[Nazwa] varchar(50) NOT NULL default "",[Rodzaj] varchar(50) NOT NULL default "")"
     R"(,[R1] varchar(15) NOT NULL default"",[R2] varchar(15) NOT NULL default"")"
     R"(,[R3] varchar(15) NOT NULL default"",[R4] varchar(15) NOT NULL default"")"
     R"(,[R5] varchar(15) NOT NULL default""))"},
    {"API_PROW", R"(CREATE TABLE IF NOT EXISTS API_PROW ([NRId] INTEGER PRIMARY KEY)"
                 R"(,[Numer] varchar(50) NOT NULL default "",[DO] varchar(50) NOT NULL default "")"
                 R"(,[Prow] varchar(50) NOT NULL default "",[R1] varchar(15) NOT NULL default"")"
                 R"(,[R2] varchar(15) NOT NULL default"",[R3] varchar(15) NOT NULL default"")"
                 R"(,[R4] varchar(15) NOT NULL default"",[R5] varchar(15) NOT NULL default""))"},
    {"API_PORTFEL",
     R"(CREATE TABLE IF NOT EXISTS API_PORTFEL ([NRId] INTEGER PRIMARY KEY)"
     R"(,[Portfel] varchar(50) NOT NULL default "",[Walor] varchar(50) NOT NULL default "")"
     R"(,[WalorID] varchar(10) NOT NULL default "",[Szt] varchar(50) NOT NULL default "")"
     R"(,[Kwota] varchar(50) NOT NULL default "",[Data] varchar(50) NOT NULL default "")"
     R"(,[Podatek] varchar(50) NOT NULL default "")"
     R"(,[Prowizja] varchar(50) NOT NULL default "")"
     R"(,[Operacja] varchar(50) NOT NULL default "",[WALUTA] varchar(50) NOT NULL default "")"
     R"(,[WartJ] varchar(50) NOT NULL default "",[DOKL] varchar(50) NOT NULL default "")"
     R"(,[ID] varchar(15) NOT NULL default"",[R1] varchar(15) NOT NULL default"")"
     R"(,[R2] varchar(15) NOT NULL default"",[R3] varchar(15) NOT NULL default"")"
     R"(,[R4] varchar(15) NOT NULL default"",[R5] varchar(15) NOT NULL default"")"
     R"(,[R6] varchar(15) NOT NULL default"",[R7] varchar(15) NOT NULL default"")"
     R"(,[R8] varchar(15) NOT NULL default"",[R9] varchar(15) NOT NULL default"")"
     R"(,[R10] varchar(15) NOT NULL default"",[R11] varchar(15) NOT NULL default"")"
     R"(,[R12] varchar(15) NOT NULL default"",[R13] varchar(15) NOT NULL default"")"
     R"(,[R14] varchar(15) NOT NULL default"",[R15] varchar(15) NOT NULL default""))"},
    {"API_PORTFEL_LST",
     R"(CREATE TABLE IF NOT EXISTS API_PORTFEL_LST ([NRId] INTEGER PRIMARY KEY)"
     R"(,[Nazwa] varchar(50) NOT NULL default "",[User] varchar(10) NOT NULL default "")"
     R"(,[DataPrzel] varchar(50) NOT NULL default "")"
     R"(,[Send_Data] varchar(50) NOT NULL default "")"
     R"(,[Send_Value] varchar(50) NOT NULL default "",[Send] varchar(50) NOT NULL default "")"
     R"(,[Send_Rodz] varchar(50) NOT NULL default "")"
     R"(,[Send_Warunek] varchar(50) NOT NULL default "")"
     R"(,[Send_By] varchar(50) NOT NULL default "")"
     R"(,[Send_Text] varchar(50) NOT NULL default "",[ID] varchar(15) NOT NULL default"")"
     R"(,[R1] varchar(15) NOT NULL default"",[R2] varchar(15) NOT NULL default"")"
     R"(,[R3] varchar(15) NOT NULL default"",[R4] varchar(15) NOT NULL default"")"
     R"(,[R5] varchar(15) NOT NULL default"",[R6] varchar(15) NOT NULL default"")"
     R"(,[R7] varchar(15) NOT NULL default"",[R8] varchar(15) NOT NULL default"")"
     R"(,[R9] varchar(15) NOT NULL default"",[R10] varchar(15) NOT NULL default"")"
     R"(,[R11] varchar(15) NOT NULL default"",[R12] varchar(15) NOT NULL default"")"
     R"(,[R13] varchar(15) NOT NULL default"",[R14] varchar(15) NOT NULL default"")"
     R"(,[R15] varchar(15) NOT NULL default""))"},
    {"API_GRP_LST",
     R"(CREATE TABLE IF NOT EXISTS API_GRP_LST ([NRId] INTEGER PRIMARY KEY)"
     R"(,[GRP] varchar(50) NOT NULL default "",[User] varchar(50) NOT NULL default "")"
     R"(,[ID] varchar(15) NOT NULL default"",[R1] varchar(15) NOT NULL default"")"
     R"(,[R2] varchar(15) NOT NULL default"",[R3] varchar(15) NOT NULL default"")"
     R"(,[R4] varchar(15) NOT NULL default"",[R5] varchar(15) NOT NULL default"")"
     R"(,[R6] varchar(15) NOT NULL default"",[R7] varchar(15) NOT NULL default"")"
     R"(,[R8] varchar(15) NOT NULL default"",[R9] varchar(15) NOT NULL default"")"
     R"(,[R10] varchar(15) NOT NULL default"",[R11] varchar(15) NOT NULL default"")"
     R"(,[R12] varchar(15) NOT NULL default"",[R13] varchar(15) NOT NULL default"")"
     R"(,[R14] varchar(15) NOT NULL default"",[R15] varchar(15) NOT NULL default""))"},
    {"API_PANEL",
     R"(CREATE TABLE IF NOT EXISTS API_PANEL ([NRId] INTEGER PRIMARY KEY)"
     R"(,[NAZWA] varchar(50) NOT NULL default "",[USER] varchar(50) NOT NULL default "")"
     R"(,[CB_OUT] varchar(50) NOT NULL default "")"
     R"(,[CB_PRZEBIEG] varchar(50) NOT NULL default "")"
     R"(,[CB_ZA_OKRES] varchar(50) NOT NULL default "")"
     R"(,[DataStart] varchar(50) NOT NULL default "")"
     R"(,[DataStop] varchar(50) NOT NULL default "")"
     R"(,[PanelDat] varchar(50) NOT NULL default "")"
     R"(,[PanelSKL] varchar(50) NOT NULL default "",[CB_SKL] varchar(50) NOT NULL default "")"
     R"(,[OFE_Zakladka] varchar(50) NOT NULL default "")"
     R"(,[OFE_notStartDT] varchar(50) NOT NULL default "")"
     R"(,[OFE_notStopDT] varchar(50) NOT NULL default "")"
     R"(,[OFE_notOkres] varchar(50) NOT NULL default "")"
     R"(,[OFE_notRodzajWyk] varchar(50) NOT NULL default "")"
     R"(,[OFE_notPrzebieg] varchar(50) NOT NULL default "")"
     R"(,[OFE_kapStartDT] varchar(50) NOT NULL default "")"
     R"(,[OFE_kapStopDT] varchar(50) NOT NULL default "")"
     R"(,[OFE_kapSKl] varchar(50) NOT NULL default "")"
     R"(,[OFE_kapIdx] varchar(50) NOT NULL default "")"
     R"(,[OFE_kapWykres] varchar(50) NOT NULL default "")"
     R"(,[OFE_kapPrzysz] varchar(50) NOT NULL default "")"
     R"(,[OFE_kapDelta] varchar(50) NOT NULL default "")"
     R"(,[OFE_transStartOFE] varchar(50) NOT NULL default "")"
     R"(,[OFE_transSkl] varchar(50) NOT NULL default "")"
     R"(,[OFE_transInxSkl] varchar(50) NOT NULL default "")"
     R"(,[OFE_transStartDT] varchar(50) NOT NULL default "")"
     R"(,[OFE_transStopDT] varchar(50) NOT NULL default "")"
     R"(,[OFE_transRok] varchar(50) NOT NULL default "")"
     R"(,[OFE_transMies] varchar(50) NOT NULL default "")"
     R"(,[OFE_prowTbl] varchar(50) NOT NULL default "")"
     R"(,[OFE_prowSkl] varchar(50) NOT NULL default "")"
     R"(,[OFE_prowIdx] varchar(50) NOT NULL default "")"
     R"(,[OFE_prowStartDT] varchar(50) NOT NULL default "")"
     R"(,[OFE_prowStopDT] varchar(50) NOT NULL default "")"
     R"(,[OFE_prowRozciagnij] varchar(50) NOT NULL default "")"
     R"(,[OFE_zarzRok] varchar(50) NOT NULL default "")"
     R"(,[OFE_zarzOpl] varchar(50) NOT NULL default "")"
     R"(,[OFE_zarzIdx] varchar(50) NOT NULL default "")"
     R"(,[OFE_zarzKap] varchar(50) NOT NULL default "")"
     R"(,[OFE_zarzSkl] varchar(50) NOT NULL default "")"
     R"(,[OFE_zarzRozciagnij] varchar(50) NOT NULL default "")"
     R"(,[OFE_mrOkres] varchar(50) NOT NULL default "")"
     R"(,[OFE_mrRok] varchar(50) NOT NULL default "")"
     R"(,[OFE_mrMies] varchar(50) NOT NULL default "")"
     R"(,[OFE_mrRodz] varchar(50) NOT NULL default "",[ID] varchar(15) NOT NULL default"")"
     R"(,[R1] varchar(15) NOT NULL default"",[R2] varchar(15) NOT NULL default"")"
     R"(,[R3] varchar(15) NOT NULL default"",[R4] varchar(15) NOT NULL default"")"
     R"(,[R5] varchar(15) NOT NULL default"",[R6] varchar(15) NOT NULL default"")"
     R"(,[R7] varchar(15) NOT NULL default"",[R8] varchar(15) NOT NULL default"")"
     R"(,[R9] varchar(15) NOT NULL default"",[R10] varchar(15) NOT NULL default"")"
     R"(,[R11] varchar(15) NOT NULL default"",[R12] varchar(15) NOT NULL default"")"
     R"(,[R13] varchar(15) NOT NULL default"",[R14] varchar(15) NOT NULL default"")"
     R"(,[R15] varchar(15) NOT NULL default"",[R16] varchar(15) NOT NULL default"")"
     R"(,[R17] varchar(15) NOT NULL default"",[R18] varchar(15) NOT NULL default"")"
     R"(,[R19] varchar(15) NOT NULL default"",[R20] varchar(15) NOT NULL default"")"
     R"(,[R21] varchar(15) NOT NULL default"",[R22] varchar(15) NOT NULL default"")"
     R"(,[R23] varchar(15) NOT NULL default"",[R24] varchar(15) NOT NULL default"")"
     R"(,[R25] varchar(15) NOT NULL default"",[R26] varchar(15) NOT NULL default"")"
     R"(,[R27] varchar(15) NOT NULL default"",[R28] varchar(15) NOT NULL default"")"
     R"(,[R29] varchar(15) NOT NULL default"",[R30] varchar(15) NOT NULL default""))"},
    {"API_PRZEBIEGI",
     R"(CREATE TABLE IF NOT EXISTS API_PRZEBIEGI ([NRId] INTEGER PRIMARY KEY)"
     R"(,[NAZWA] varchar(50) NOT NULL default "",[PLIK] varchar(50) NOT NULL default "")"
     R"(,[PANEL] varchar(20) NOT NULL default "",[GRUBOSC] varchar(2) NOT NULL default"")"
     R"(,[KOLOR] varchar(15) NOT NULL default"",[SLUPEK] varchar(15) NOT NULL default"")"
     R"(,[RODZ] varchar(1) NOT NULL default"",[JEDN] varchar(3) NOT NULL default"")"
     R"(,[OPIS] varchar(255) NOT NULL default"",[ID] varchar(15) NOT NULL default"")"
     R"(,[R1] varchar(15) NOT NULL default"",[R2] varchar(15) NOT NULL default"")"
     R"(,[R3] varchar(15) NOT NULL default"",[R4] varchar(15) NOT NULL default"")"
     R"(,[R5] varchar(15) NOT NULL default"",[R6] varchar(15) NOT NULL default"")"
     R"(,[R7] varchar(15) NOT NULL default"",[R8] varchar(15) NOT NULL default"")"
     R"(,[R9] varchar(15) NOT NULL default"",[R10] varchar(15) NOT NULL default"")"
     R"(,[R11] varchar(15) NOT NULL default"",[R12] varchar(15) NOT NULL default"")"
     R"(,[R13] varchar(15) NOT NULL default"",[R14] varchar(15) NOT NULL default"")"
     R"(,[R15] varchar(15) NOT NULL default""))"},
    {"API_GRP", R"(CREATE TABLE IF NOT EXISTS API_GRP ([NRId] INTEGER PRIMARY KEY)"
                R"(,[Nazwa] varchar(50) NOT NULL default "",[Hide] varchar(1) NOT NULL default "")"
                R"(,[UST1] varchar(10) NOT NULL default "",[UST2] varchar(10) NOT NULL default"")"
                R"(,[ID] varchar(15) NOT NULL default"",[R1] varchar(15) NOT NULL default"")"
                R"(,[R2] varchar(15) NOT NULL default"",[R3] varchar(15) NOT NULL default"")"
                R"(,[R4] varchar(15) NOT NULL default"",[R5] varchar(15) NOT NULL default"")"
                R"(,[R6] varchar(15) NOT NULL default"",[R7] varchar(15) NOT NULL default"")"
                R"(,[R8] varchar(15) NOT NULL default"",[R9] varchar(15) NOT NULL default"")"
                R"(,[R10] varchar(15) NOT NULL default"",[R11] varchar(15) NOT NULL default"")"
                R"(,[R12] varchar(15) NOT NULL default"",[R13] varchar(15) NOT NULL default"")"
                R"(,[R14] varchar(15) NOT NULL default"",[R15] varchar(15) NOT NULL default""))"},
    {"API_USER",
     R"(CREATE TABLE IF NOT EXISTS API_USER ([NRId] INTEGER PRIMARY KEY,[GRUPA] INTEGER "")"
     R"(,[Nazwa] varchar(50) NOT NULL default "",[Imie] varchar(20) NOT NULL default "")"
     R"(,[Nazw] varchar(30) NOT NULL default "",[Mail] varchar(30) NOT NULL default "")"
     R"(,[Tel] varchar(15) NOT NULL default "",[UST1] varchar(10) NOT NULL default "")"
     R"(,[UST2] varchar(10) NOT NULL default "",[Hide] varchar(50) NOT NULL default"")"
     R"(,[ID] varchar(15) NOT NULL default"",[R1] varchar(15) NOT NULL default"")"
     R"(,[R2] varchar(15) NOT NULL default"",[R3] varchar(15) NOT NULL default"")"
     R"(,[R4] varchar(15) NOT NULL default"",[R5] varchar(15) NOT NULL default"")"
     R"(,[R6] varchar(15) NOT NULL default"",[R7] varchar(15) NOT NULL default"")"
     R"(,[R8] varchar(15) NOT NULL default"",[R9] varchar(15) NOT NULL default"")"
     R"(,[R10] varchar(15) NOT NULL default"",[R11] varchar(15) NOT NULL default"")"
     R"(,[R12] varchar(15) NOT NULL default"",[R13] varchar(15) NOT NULL default"")"
     R"(,[R14] varchar(15) NOT NULL default"",[R15] varchar(15) NOT NULL default"")"
     R"(,[R16] varchar(15) NOT NULL default"",[R17] varchar(15) NOT NULL default"")"
     R"(,[R18] varchar(15) NOT NULL default"",[R19] varchar(15) NOT NULL default"")"
     R"(,[R20] varchar(15) NOT NULL default"",[R21] varchar(15) NOT NULL default"")"
     R"(,[R22] varchar(15) NOT NULL default"",[R23] varchar(15) NOT NULL default"")"
     R"(,[R24] varchar(15) NOT NULL default"",[R25] varchar(15) NOT NULL default"")"
     R"(,[R26] varchar(15) NOT NULL default"",[R27] varchar(15) NOT NULL default"")"
     R"(,[R28] varchar(15) NOT NULL default"",[R29] varchar(15) NOT NULL default"")"
     R"(,[R30] varchar(15) NOT NULL default""))"},
};

// Unlike the table statements these end in a semicolon, which AsRecorded removes before comparing
// with sqlite_master. The two spaces before ASC count as well, because SQLite keeps the text after
// the name as it was written. Only IDX_Pliki and IDX_Lista are unique; the others allow repeated
// values.
const Named kIndexStatements[] = {
    {"IDX_Pliki", R"(CREATE UNIQUE INDEX IF NOT EXISTS [IDX_Pliki] ON [Pliki]([Id]  ASC);)"},
    {"IDX_Lista", R"(CREATE UNIQUE INDEX IF NOT EXISTS [IDX_Lista] ON [Lista]([NrSRV]  ASC);)"},
    {"IDX_FOTO", R"(CREATE INDEX IF NOT EXISTS [IDX_FOTO] ON [Foto]([ID]  ASC);)"},
    {"IDX_LSTSET", R"(CREATE INDEX IF NOT EXISTS [IDX_LSTSET] ON [LstSet]([Nazwa]  ASC);)"},
    {"IDX_FILEVER", R"(CREATE INDEX IF NOT EXISTS [IDX_FILEVER] ON [FileVer]([Nazwa]  ASC);)"},
    {"IDX_Indeks", R"(CREATE INDEX IF NOT EXISTS [IDX_Indeks] ON [Indeks]([GRP]  ASC);)"},
    {"IDX_Indeks2", R"(CREATE INDEX IF NOT EXISTS [IDX_Indeks2] ON [Indeks]([Lp]  ASC);)"},
    {"IDX_Indeks3", R"(CREATE INDEX IF NOT EXISTS [IDX_Indeks3] ON [Indeks]([G1]  ASC);)"},
    // The group list is merged and ticked group by group, each found by name.
    {"IDX_LSTGRP", R"(CREATE INDEX IF NOT EXISTS [IDX_LSTGRP] ON [LstGrp]([Name]  ASC);)"},
};

// The upgrade statements of one table, in order.
std::vector<std::string> PortfolioUpgrade(const std::string& table) {
  // The ID column comes first and the numbered ones follow, so each table gets 1 + 15 = 16
  // statements. The missing space between default and the quotes belongs to the expected text,
  // unlike in the Pliki and Lista upgrades, which have one.
  std::vector<std::string> sql{"ALTER TABLE " + table +
                               " ADD COLUMN [ID] varchar(15) NOT NULL default\"\";"};
  // Counts from 1 to 15 inclusive, giving [R1] to [R15]. The order matters twice: the statement
  // list is compared position by position, and SQLite appends added columns in the order they are
  // run.
  for (int i = 1; i <= 15; ++i) {
    sql.push_back("ALTER TABLE " + table + " ADD COLUMN [R" + std::to_string(i) +
                  "] varchar(15) NOT NULL default\"\";");
  }
  return sql;
}

// Keyed by table name, with each vector in the order the statements must run. Positions carry
// meaning: the new-database test takes entries 3 and 4 of Lista as the LstSPR and LstWL columns,
// so inserting a line before them shifts what that test expects. In all there are 4 + 6 + 16 + 16
// = 42 statements.
const std::map<std::string, std::vector<std::string>>& UpgradeStatements() {
  // A function-local static is built on the first call and lives until the program ends, so the
  // reference handed out stays valid for callers that keep it. Being const, the map has no
  // operator[]; callers use at(), which throws on an unknown table instead of adding an empty
  // entry.
  static const std::map<std::string, std::vector<std::string>> statements{
      {"Pliki",
       {R"(ALTER TABLE Pliki ADD COLUMN [NRID]  varchar(32) NOT NULL default "";)",
        R"(ALTER TABLE Pliki ADD COLUMN [Size]  varchar(10) NOT NULL default "";)",
        R"(ALTER TABLE Pliki ADD COLUMN [MD5]  varchar(32) NOT NULL default "";)",
        R"(ALTER TABLE Pliki ADD COLUMN [Del]  varchar(1) NOT NULL default "";)"}},
      {"Lista",
       {R"(ALTER TABLE Lista ADD COLUMN [LstID] varchar(5) NOT NULL default "";)",
        R"(ALTER TABLE Lista ADD COLUMN [LstDT] varchar(10) NOT NULL default "";)",
        R"(ALTER TABLE Lista ADD COLUMN [LstTM] varchar(8) NOT NULL default "";)",
        R"(ALTER TABLE Lista ADD COLUMN [LstSPR] varchar(1) NOT NULL default "1";)",
        R"(ALTER TABLE Lista ADD COLUMN [LstWL] varchar(1) NOT NULL default "1";)",
        R"(ALTER TABLE Lista ADD COLUMN [Pliki] varchar(1) NOT NULL default "0";)"}},
      {"API_PORTFEL", PortfolioUpgrade("API_PORTFEL")},
      {"API_PORTFEL_LST", PortfolioUpgrade("API_PORTFEL_LST")},
  };
  return statements;
}

// The text SQLite keeps in sqlite_master for a statement it ran: from the
// name on, without "IF NOT EXISTS" and without the closing ";".
std::string AsRecorded(std::string sql) {
  // The trailing blank is part of the clause, so exactly one space is left between the keyword and
  // the name: "CREATE INDEX IF NOT EXISTS [IDX_FOTO] ON ..." becomes "CREATE INDEX [IDX_FOTO] ON
  // ...".
  const std::string clause = "IF NOT EXISTS ";
  // The clause has to be present. Without it find returns npos and erase throws std::out_of_range,
  // so a statement written without IF NOT EXISTS ends the test with an exception rather than a
  // text difference.
  sql.erase(sql.find(clause), clause.size());
  if (!sql.empty() && sql.back() == ';') sql.pop_back();
  return sql;
}

// An added column as SQLite records it in the table's text: ", " and the
// column definition before the closing parenthesis.
std::string WithAddedColumn(std::string createSql, std::string alterSql) {
  // Takes everything from the first bracket on, so the column name must be written in brackets.
  // For LstSPR this leaves [LstSPR] varchar(1) NOT NULL default "1"; with its semicolon, which the
  // loop below then strips.
  std::string definition = alterSql.substr(alterSql.find('['));
  while (definition.back() == ';' || definition.back() == ' ') definition.pop_back();
  // Inserts before the last character, which is taken to be the closing parenthesis. The creation
  // text must therefore have no semicolon or blank after it, as is the case once AsRecorded has
  // run. Calls can be nested, the inner one adding the earlier column.
  createSql.insert(createSql.size() - 1, ", " + definition);
  return createSql;
}

// Adds one database connection and two readers to the shared settings fixture, from which the
// tests also use the file paths, the log and the record of messages shown. GoogleTest builds a new
// fixture object for each test, so no connection or log line carries over from one test to the
// next.
class SettingsSchemaTest : public SettingsTest {
 protected:
  // Meant for a file the test is about to start with, as it goes through CreateDatabase. To return
  // to a file already filled, call db_.Open() instead, which uses the name set here.
  void Open(const std::string& name) {
    db_.SetDatabaseName(File(name));
    db_.CreateDatabase();
  }
  // The connection is closed before the base class does its own teardown. Left to the destructor
  // of db_, that would happen only after TearDown had finished.
  void TearDown() override {
    db_.Close();
    SettingsTest::TearDown();
  }
  std::vector<std::string> Columns(const std::string& table) {
    std::vector<std::string> names;
    for (TSQLiteTable t(db_, "PRAGMA TABLE_INFO(" + table + ")"); !t.Eof(); t.Next()) {
      names.push_back(t.FieldAsString("name"));
    }
    return names;
  }
  // The field must be a column name or alias that the query returns, which is why a computed
  // expression is given an alias with AS. Row order is only certain when the query has an ORDER
  // BY; the callers without one compare just the number of rows.
  std::vector<std::string> Column(const std::string& sql, const std::string& field) {
    std::vector<std::string> values;
    for (TSQLiteTable t(db_, sql); !t.Eof(); t.Next()) values.push_back(t.FieldAsString(field));
    return values;
  }
  // Shared by Open, the two readers and the test bodies. Tests that read the file's bytes or
  // delete it close this connection first.
  TDISQLite3Database db_;
};

// Runs no SQL at all: it compares the planned steps with the literals as text. This catches a
// changed, missing or moved statement even where the resulting database would look the same, for
// instance when an upgrade adds a column the creation statement already has.
TEST_F(SettingsSchemaTest, TheStatementsAreExactlyTheSettingsFormat) {
  std::vector<std::string> built;
  // An upgrade step describes its statement by table, column and type clause, so AddColumnSql has
  // to put the text together before it can be compared. The other steps carry their SQL ready
  // made.
  for (const SchemaStep& step : SettingsSchemaSteps()) {
    built.push_back(step.kind == SchemaStep::Kind::Upgrade
                        ? AddColumnSql({step.name, step.column, step.typeClause})
                        : step.sql);
  }
  // The order of the whole check, statement by statement.
  std::map<std::string, std::string> table, index;
  // These two maps are read below with operator[], which gives an empty string for a name that is
  // not there. A misspelt name thus shows up as a differing step, with the empty text as the
  // expected side.
  for (const Named& t : kTableStatements) table[t.name] = t.sql;
  for (const Named& i : kIndexStatements) index[i.name] = i.sql;
  const auto& up = UpgradeStatements();
  std::vector<std::string> expected;
  auto add = [&](const std::vector<std::string>& more) {
    expected.insert(expected.end(), more.begin(), more.end());
  };
  // The steps depend on each other: a table comes before its upgrade and its index, since neither
  // can apply to a table that does not exist. For Pliki the columns are added before the index,
  // while for Lista the index comes first.
  add({table["Nad"], table["Pliki"]});
  add(up.at("Pliki"));
  add({index["IDX_Pliki"], table["Lista"], index["IDX_Lista"]});
  add(up.at("Lista"));
  // IDX_LSTGRP stands at the end of this group, after four API and favourites tables, and not
  // right behind LstGrp as the other indexes stand behind their tables. The position is part of
  // what is checked, so moving it next to its table would fail here.
  add({table["Pobrane"], table["Foto"], index["IDX_FOTO"], table["LstSet"], index["IDX_LSTSET"],
       table["FileVer"], index["IDX_FILEVER"], table["Indeks"], index["IDX_Indeks"],
       index["IDX_Indeks2"], index["IDX_Indeks3"], table["LstGrp"], table["ULUBIONE"],
       table["API_PROW_LST"], table["API_PROW"], table["API_PORTFEL"], index["IDX_LSTGRP"]});
  add(up.at("API_PORTFEL"));
  add({table["API_PORTFEL_LST"]});
  add(up.at("API_PORTFEL_LST"));
  add({table["API_GRP_LST"], table["API_PANEL"], table["API_PRZEBIEGI"], table["API_GRP"],
       table["API_USER"]});
  // The sizes must agree before the loop indexes both lists, hence ASSERT. Expected are 19 tables,
  // 9 indexes and 42 upgrades, 70 steps in all. Inside the loop EXPECT is used, so each differing
  // step is reported; one moved statement will show as a run of differences.
  ASSERT_EQ(built.size(), expected.size());
  for (size_t i = 0; i < built.size(); ++i) EXPECT_EQ(built[i], expected[i]) << "step " << i;
}

// Compares what SQLite itself recorded with the literals, so it covers the running of the steps
// and not just their text. On a new file most upgrade columns are already in the creation
// statements and must not be added a second time.
TEST_F(SettingsSchemaTest, ANewDatabaseHoldsEveryTableAndIndexAsWritten) {
  Open("new.db");
  const SchemaCheck check = SprawdzTabele(db_, &log_);
  EXPECT_TRUE(check.Complete());
  // Only the opening and closing lines appear: a statement that succeeds leaves nothing in the
  // log. Any additional line here means that some step did not go through.
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"Sprawdzam tabele", "Sprawdzilem tabele podstawowe"}));

  std::map<std::string, std::string> recorded;
  for (TSQLiteTable t(db_, "SELECT name, sql FROM sqlite_master"); !t.Eof(); t.Next()) {
    recorded[t.FieldAsString("name")] = t.FieldAsString("sql");
  }
  // The total is exact because SQLite adds nothing by itself here. An INTEGER PRIMARY KEY is the
  // row id and needs no automatic index, and without AUTOINCREMENT there is no sqlite_sequence
  // table. A UNIQUE constraint inside a table would add an automatic index and break these counts.
  EXPECT_EQ(recorded.size(), 19u + 9u);
  EXPECT_EQ(Column("SELECT name FROM sqlite_master WHERE type='table'", "name").size(), 19u);
  EXPECT_EQ(Column("SELECT name FROM sqlite_master WHERE type='index'", "name").size(), 9u);
  for (const Named& t : kTableStatements) {
    std::string expected = AsRecorded(t.sql);
    if (std::string(t.name) == "Lista") {
      // LstSPR and LstWL arrive from the upgrade that follows at once.
      const auto& listUpgrade = UpgradeStatements().at("Lista");
      // The inner call must add LstSPR and the outer one LstWL, matching the order of the upgrade.
      // The other four upgrade columns of Lista are in its creation statement already, so they
      // leave no trace in the recorded text.
      expected = WithAddedColumn(WithAddedColumn(expected, listUpgrade[3]), listUpgrade[4]);
    }
    EXPECT_EQ(recorded[t.name], expected) << t.name;
  }
  for (const Named& i : kIndexStatements) EXPECT_EQ(recorded[i.name], AsRecorded(i.sql)) << i.name;

  const auto listColumns = Columns("Lista");
  // Eleven columns come from the creation statement and two from the upgrade, 11 + 2 = 13, which
  // puts the added ones at positions 11 and 12 counted from zero. ASSERT stops the test before
  // those positions are read from a shorter list.
  ASSERT_EQ(listColumns.size(), 13u);
  EXPECT_EQ(listColumns[11], "LstSPR");
  EXPECT_EQ(listColumns[12], "LstWL");
  // There are 47 columns from NRId to OFE_mrRodz, then ID, then R1 to R30: 47 + 1 + 30 = 78.
  EXPECT_EQ(Columns("API_PANEL").size(), 78u);
}

// Compares the whole file byte by byte, which is stricter than comparing tables and rows. SQLite
// raises a change counter in the file header when it commits a write, so even a write that left
// the schema as it was would show.
TEST_F(SettingsSchemaTest, ASecondRunChangesNothing) {
  Open("twice.db");
  SprawdzTabele(db_, &log_);
  // Closed before each reading of the file, so that the bytes on disk are the finished state of
  // that run and not one still held by a connection.
  db_.Close();
  const std::string before = ReadHostFile(File("twice.db"));
  db_.Open();
  SprawdzTabele(db_, &log_);
  db_.Close();
  EXPECT_EQ(ReadHostFile(File("twice.db")), before);
  // Two lines for each of the two runs. A column added twice or a table created twice would have
  // left its message between them.
  EXPECT_EQ(LogLines().size(), 4u);
}

TEST_F(SettingsSchemaTest, OlderTablesGainTheListedColumnsInOrderWithTheirDefaults) {
  Open("old.db");
  // Each old table shows a different case: Pliki has one upgrade column under another letter case
  // and a row holding NULL in it, Lista has none of the upgrade columns, and API_PORTFEL has the
  // first one filled in. Nad is left out, so the run has to create it whole, with its six columns.
  db_.Execute(
      "CREATE TABLE Pliki ([Id] INTEGER PRIMARY KEY,[Nazwa] varchar(50) NOT NULL default \"\","
      "[md5] varchar(32));"
      "INSERT INTO Pliki(Nazwa, md5) VALUES('a.zip', 'X'), ('b.zip', NULL);"
      "CREATE TABLE Lista ([NRId] INTEGER PRIMARY KEY,[Nazwa] varchar(50) NOT NULL default \"\");"
      "INSERT INTO Lista(Nazwa) VALUES('pierwsza');"
      "CREATE TABLE API_PORTFEL ([NRId] INTEGER PRIMARY KEY,[Portfel] varchar(50),"
      "[ID] varchar(15));"
      "INSERT INTO API_PORTFEL(Portfel, ID) VALUES('p', '7');");
  // This old Lista has no NrSRV column, so IDX_Lista cannot be built on it. The Lista upgrade
  // comes after that index in the order of steps, and the columns expected below show that it
  // still runs.
  SprawdzTabele(db_, &log_);

  // A column present in another letter case (md5) is not added again.
  EXPECT_EQ(Columns("Pliki"),
            (std::vector<std::string>{"Id", "Nazwa", "md5", "NRID", "Size", "Del"}));
  // The query tells an empty string from NULL, which FieldAsString alone would not: in SQL,
  // joining NULL to a text gives NULL, and the whole value would then read as empty without the
  // angle brackets. Getting <> for both rows proves that the added columns hold their empty
  // default.
  EXPECT_EQ(Column("SELECT '<'||NRID||Size||Del||'>' AS v FROM Pliki ORDER BY Id", "v"),
            (std::vector<std::string>{"<>", "<>"}));
  // The values present before the run are untouched. The second row holds NULL, which
  // FieldAsString returns as an empty string.
  EXPECT_EQ(Column("SELECT md5 FROM Pliki ORDER BY Id", "md5"),
            (std::vector<std::string>{"X", ""}));

  // WL and the other missing columns of the creation statement stay missing.
  EXPECT_EQ(Columns("Lista"), (std::vector<std::string>{"NRId", "Nazwa", "LstID", "LstDT", "LstTM",
                                                        "LstSPR", "LstWL", "Pliki"}));
  // Read from left to right, "||110" is an empty LstID, an empty LstTM, then 1 for LstSPR, 1 for
  // LstWL and 0 for Pliki. That last default comes from the upgrade; the creation statement gives
  // Pliki an empty one, so the value depends on how the column came to be there.
  TSQLiteTable listRow(db_, "SELECT * FROM Lista");
  EXPECT_EQ(listRow.FieldAsString("LstID") + "|" + listRow.FieldAsString("LstTM") + "|" +
                listRow.FieldAsString("LstSPR") + listRow.FieldAsString("LstWL") +
                listRow.FieldAsString("Pliki"),
            "||110");

  // ID is in the old table already and keeps its place, so only the fifteen numbered columns are
  // appended behind it, 3 + 15 = 18 in all.
  std::vector<std::string> portfolioColumns{"NRId", "Portfel", "ID"};
  for (int i = 1; i <= 15; ++i) portfolioColumns.push_back("R" + std::to_string(i));
  EXPECT_EQ(Columns("API_PORTFEL"), portfolioColumns);
  TSQLiteTable row(db_, "SELECT ID, R1, R15 FROM API_PORTFEL");
  // The 7 stored before the run survives, while the first and last added columns read as empty.
  EXPECT_EQ(
      row.FieldAsString("ID") + "|" + row.FieldAsString("R1") + "|" + row.FieldAsString("R15"),
      "7||");

  // A table that was already there keeps its own creation text.
  EXPECT_EQ(Columns("Nad").size(), 6u);
}

// Adding a column must not create the table, raise an exception or show the user a message.
// SprawdzTabele relies on this when a table could not be created and its upgrade steps come round.
TEST_F(SettingsSchemaTest, DodajKolumneOnAMissingTableDoesNothing) {
  Open("none.db");
  // The type clause brings its own closing semicolon, just as the upgrade texts above end in one.
  DodajKolumne(db_, "Brak", "X", "varchar(1) NOT NULL default \"\";");
  EXPECT_EQ(Column("SELECT name FROM sqlite_master", "name").size(), 0u);
  EXPECT_TRUE(user_.shown.empty());
}

TEST_F(SettingsSchemaTest, ATableThatCannotBeCreatedIsLoggedAndTheCheckGoesOn) {
  Open("ro.db");
  // The order within this script matters: Nad has to be created before query_only is switched on,
  // as from then on this connection refuses writes. Since Nad exists, its CREATE TABLE IF NOT
  // EXISTS has nothing to write and succeeds, even though the table has a quite different column.
  db_.Execute("CREATE TABLE Nad (x); PRAGMA query_only = 1;");
  const SchemaCheck check = SprawdzTabele(db_, &log_);
  EXPECT_FALSE(check.Complete());
  EXPECT_FALSE(check.locked);
  // The 42 upgrade statements are not in this number, because the tables they belong to do not
  // exist and adding a column to a missing table counts as nothing done.
  EXPECT_EQ(check.failedStatements, 18 + 9);  // every other table and every index
  const auto& lines = LogLines();
  // Each table that could not be created has a line, and the opening and closing lines make it 20.
  // The nine indexes are counted as failed but write no line, so the log alone does not give the
  // full number.
  ASSERT_EQ(lines.size(), 2u + 18u);
  EXPECT_EQ(lines.front(), "Sprawdzam tabele");
  EXPECT_EQ(lines[1], "Nie utworzyłem tabeli Pliki : attempt to write a readonly database");
  EXPECT_EQ(lines[lines.size() - 2],
            "Nie utworzyłem tabeli API_USER : attempt to write a readonly database");
  EXPECT_EQ(lines.back(), "Sprawdzilem tabele podstawowe");
}

// Another program holds the write lock for good: the check waits out the
// busy timeout once, at the first statement that needs to write, and ends.
TEST_F(SettingsSchemaTest, ALockedFileEndsTheCheckAtTheFirstLock) {
  // The two rounds move the first statement that needs to write. With an empty file that is the
  // creation of Nad; with Nad present its creation only has to read the schema, and the check gets
  // as far as Pliki.
  for (const char* existing : {"", "CREATE TABLE Nad ([Id] INTEGER PRIMARY KEY);"}) {
    SCOPED_TRACE(existing);
    // The log belongs to the fixture and would otherwise still hold the lines of the first round
    // when the second compares the whole list.
    log_.SetLines({});
    db_.Close();
    // The file is removed only after the connection is closed, as Windows does not normally let an
    // open file be deleted. In the first round there is no file yet, and remove then just returns
    // false.
    std::filesystem::remove(File("locked.db"));
    Open("locked.db");
    if (*existing) db_.Execute(existing);
    // A short timeout keeps the test quick, because the lock is held until after the check and
    // waiting can never succeed.
    db_.SetBusyTimeout(50);
    TDISQLite3Database holder;
    holder.SetDatabaseName(File("locked.db"));
    holder.Open();
    // BEGIN IMMEDIATE takes the write lock at once, without any change being made. Other
    // connections can still read, and this is what lets the existing Nad be recognised in the
    // second round.
    holder.Execute("BEGIN IMMEDIATE;");

    const SchemaCheck check = SprawdzTabele(db_, &log_);
    EXPECT_TRUE(check.locked);
    // Exactly one failure means the check stopped there. Going on would have counted the remaining
    // tables too and waited out the timeout for each of them. The closing log line is still
    // written.
    EXPECT_EQ(check.failedStatements, 1);
    EXPECT_FALSE(check.Complete());
    const std::string firstTable = *existing ? "Pliki" : "Nad";
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "Sprawdzam tabele",
                              "Nie utworzyłem tabeli " + firstTable + " : database is locked",
                              "Sprawdzilem tabele podstawowe"}));
    // Ends the holder's transaction before it goes out of scope with this round, so the file is
    // free when the next round closes and deletes it.
    holder.Execute("ROLLBACK;");
  }
}

}  // namespace
}  // namespace kestrova::db
