#include "db/statements.h"

#include <gtest/gtest.h>

#include "db/query_table.h"
#include "platform/run_incidents.h"
#include "settings_test_support.h"

namespace kestrova::db {
namespace {

using test_support::RunShell;
using test_support::SettingsTest;

class StatementsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    db_.SetDatabaseName(File("s.db"));
    db_.CreateDatabase();
    db_.Execute("CREATE TABLE t(k INTEGER PRIMARY KEY, a varchar(50) NOT NULL default \"\");");
  }
  void TearDown() override {
    db_.Close();
    SettingsTest::TearDown();
  }
  std::string Rows() {
    TSQLiteTable table(db_, "SELECT group_concat(a, '|') AS a FROM (SELECT a FROM t ORDER BY k)");
    return table.FieldAsString("a");
  }
  TDISQLite3Database db_;
};

TEST_F(StatementsTest, RunsOneStatementWithBoundValues) {
  EXPECT_TRUE(
      WykonajSQL(db_, "INSERT INTO t(a) VALUES(?1);", {std::string("x'); DROP TABLE t;--")}));
  EXPECT_TRUE(WykonajSQL(db_, "INSERT INTO t(k, a) VALUES(?1, ?2);", {std::int64_t{10}, 2.5}));
  EXPECT_TRUE(WykonajSQL(db_, "INSERT INTO t(a) VALUES('b'); INSERT INTO t(a) VALUES('c');"));
  EXPECT_EQ(Rows(), "x'); DROP TABLE t;--|2.5|b") << "only the first statement runs";
  // A statement that answers with a row counts as run.
  EXPECT_TRUE(WykonajSQL(db_, "PRAGMA cache_size = 4000000;"));
  EXPECT_TRUE(WykonajSQL(db_, "PRAGMA locking_mode=SHARED;"));
  EXPECT_TRUE(WykonajSQL(db_, "  "));
}

TEST_F(StatementsTest, FailuresAreSwallowedAndChangeNothing) {
  WykonajSQL(db_, "INSERT INTO t(k, a) VALUES(1, 'jeden');");
  const struct {
    const char* sql;
    SqlParams params;
  } failing[] = {
      {"CREATE TABLE t(x)", {}},                                              // exists already
      {"INSERT INTO brak VALUES(1)", {}},                                     // missing table
      {"INSERTT INTO t VALUES(1)", {}},                                       // syntax error
      {"INSERT INTO t(k, a) VALUES(1, 'dwa')", {}},                           // constraint
      {"INSERT INTO t(a) VALUES(?1)", {std::string("a"), std::string("b")}},  // too many values
  };
  for (const auto& f : failing) {
    EXPECT_FALSE(WykonajSQL(db_, f.sql, f.params)) << f.sql;
    downloader::WykonajSQL(db_, f.sql, f.params);
  }
  EXPECT_EQ(Rows(), "jeden");
  EXPECT_TRUE(user_.shown.empty());

  TDISQLite3Database closed;
  EXPECT_FALSE(WykonajSQL(closed, "SELECT 1"));
  downloader::WykonajSQL(closed, "SELECT 1");
}

// A statement that finds no room for its pages fails quietly, as every
// statement does, but the run learns that the disk was full.
TEST_F(StatementsTest, AFullDatabaseFileIsReportedAsAFullDisk) {
  platform::RunIncidents run;
  const platform::ScopedRunIncidents bound(run);
  ASSERT_TRUE(WykonajSQL(db_, "PRAGMA max_page_count = 4;"));
  bool failed = false;
  for (int i = 0; i < 50 && !failed; ++i) {
    failed = !WykonajSQL(db_, "INSERT INTO t(a) VALUES(?1);", {std::string(4000, 'x')});
  }
  EXPECT_TRUE(failed);
  EXPECT_TRUE(run.Happened(platform::Incident::DiskFull));
}

TEST_F(StatementsTest, AStatementRunAgainFollowsTheSchemaAndHoldsNoLock) {
  const std::string insert = "INSERT INTO t(a) VALUES(?1);";
  EXPECT_TRUE(WykonajSQL(db_, insert, {std::string("jeden")}));
  EXPECT_TRUE(WykonajSQL(db_, insert, {std::string("dwa")}));
  EXPECT_TRUE(WykonajSQL(db_, "SELECT a FROM t;"));  // stopped at its first row
  // Nothing kept from those runs stands in the way of a schema change or
  // of another connection taking the file.
  db_.Execute("DROP TABLE t;");
  TDISQLite3Database other;
  other.SetDatabaseName(File("s.db"));
  other.Open();
  EXPECT_NO_THROW(other.Execute("BEGIN EXCLUSIVE TRANSACTION; COMMIT;"));
  EXPECT_FALSE(WykonajSQL(db_, insert, {std::string("trzy")}));
  db_.Execute("CREATE TABLE t(k INTEGER PRIMARY KEY, z TEXT, a TEXT NOT NULL);");
  EXPECT_TRUE(WykonajSQL(db_, insert, {std::string("cztery")}));
  EXPECT_FALSE(WykonajSQL(db_, insert, {nullptr}));  // NOT NULL: no value kept from before
  EXPECT_EQ(Rows(), "cztery");
}

TEST_F(StatementsTest, TextGoesInAsWindows1250Bytes) {
  const std::string polish = "Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ";
  ASSERT_TRUE(WykonajSQL(db_, "INSERT INTO t(k, a) VALUES(1, ?1);", {polish}));
  ASSERT_TRUE(WykonajSQL(db_, "INSERT INTO t(k, a) VALUES(2, 'ł€');"));
  ASSERT_TRUE(WykonajSQL(db_, "INSERT INTO t(k, a) VALUES(3, ?1);", {std::string("a→b")}));
  db_.Close();
  auto hex = RunShell("sqlite3", File("s.db"), "SELECT hex(a) FROM t ORDER BY k;\n");
  ASSERT_EQ(hex.exitCode, 0) << hex.output;
  EXPECT_EQ(hex.output,
            "5A61BFF3B3E62067EA9C6CB9206A619FF120A5C6CAA3D1D38C8FAF\n"
            "B380\n"
            "613F62\n");  // the arrow is not in the code page
  db_.Open();
  TSQLiteTable table(db_, "SELECT a FROM t ORDER BY k");
  EXPECT_EQ(table.FieldAsString("a"), polish);
}

TEST_F(StatementsTest, ListaTabelReadsThroughOrFailsWithTheEnginesMessage) {
  EXPECT_NO_THROW(ListaTabel(db_));
  EXPECT_TRUE(downloader::ListaTabel(db_));

  // A file of another kind cannot be read.
  std::ofstream(File("nie.db"), std::ios::binary) << std::string(4096, 'x');
  TDISQLite3Database other;
  other.SetDatabaseName(File("nie.db"));
  other.Open();
  EXPECT_FALSE(downloader::ListaTabel(other));
  try {
    ListaTabel(other);
    FAIL() << "no error";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "file is encrypted or is not a database");
  }

  // A file another connection holds exclusively is busy for every try.
  TDISQLite3Database blocked;
  blocked.SetDatabaseName(File("s.db"));
  blocked.Open();
  ListaTabel(blocked);  // the schema is known, so the steps meet the lock
  TDISQLite3Database holder;
  holder.SetDatabaseName(File("s.db"));
  holder.Open();
  holder.Execute("BEGIN EXCLUSIVE TRANSACTION;");
  EXPECT_THROW(ListaTabel(blocked), DatabaseError);
  holder.Execute("COMMIT;");
  EXPECT_NO_THROW(ListaTabel(blocked));
}

}  // namespace
}  // namespace kestrova::db
