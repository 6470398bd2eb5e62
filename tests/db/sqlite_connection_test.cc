/*
 * Takes one connection class through opening, closing, nested transactions, key changes and busy
 * timeouts, and checks the outcome from more than one side: its own state, the engine's C calls, a
 * second connection, or the shells run on the closed file. Tests that need rows have the fixture
 * write a two-row file first and then open it with a connection of their own, so what they count
 * comes from the file. Each test has a fresh directory, which is why fixed file names do not
 * collide.
 */
#include "db/sqlite_connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <vector>

#include "db/query_table.h"
#include "db/sqlite_engine.h"
#include "db/statements.h"
#include "settings_test_support.h"
#include "support/file_size_limit.h"
#include "support/host_files.h"

namespace kestrova::db {
namespace {

namespace fs = std::filesystem;

using test_support::CountTablesWith;
using test_support::SettingsTest;
using testing_support::FileSizeLimit;

class ConnectionTest : public SettingsTest {
 protected:
  // A database FILE with one table t holding two rows, keyed with KEY.
  void MakeDatabase(const std::string& file, const std::string& key) {
    TDISQLite3Database db;
    db.SetDatabaseName(file);
    // The key is set before the file is created, so that the pages are written with it from the
    // start. An empty KEY leaves a plain file that the sqlite3 shell can read.
    db.SetPassword(key);
    db.CreateDatabase();
    db.Execute(
        "CREATE TABLE t(a TEXT); INSERT INTO t VALUES('jeden'); INSERT INTO t VALUES('dwa');");
  }

  // The count comes back as text, so tests compare with "2" and not 2. It is read through DB
  // itself and so includes rows which that connection has not committed yet.
  static std::string Count(TDISQLite3Database& db) {
    TSQLiteTable table(db, "SELECT count(*) AS n FROM t");
    return table.FieldAsString("n");
  }
};

// The test program's main started the engine, as every program's main does;
// a second start-up in the same process finds it started and is ready too.
TEST_F(ConnectionTest, EngineRunsSerialisedAndConnectionsHaveTheirOwnMutex) {
  std::string why;
  ASSERT_TRUE(EngineUsable(&why)) << why;
  const SqliteEngine again;
  EXPECT_TRUE(again.Ready()) << again.Error();
  EXPECT_EQ(sqlite3_threadsafe(), 1);
  EXPECT_EQ(EngineVersion(), "3.15.2");
  TDISQLite3Database db;
  db.SetDatabaseName(File("m.db"));
  db.CreateDatabase();
  // sqlite3_threadsafe only reports how the library was built. A connection has a mutex of its own
  // only in serialised mode, so this shows the mode in force.
  EXPECT_NE(sqlite3_db_mutex(db.Handle()), nullptr);
}

TEST_F(ConnectionTest, OpenNeedsAnExistingFileAndCreateMakesIt) {
  TDISQLite3Database db;
  EXPECT_FALSE(db.Connected());
  EXPECT_THROW(db.Open(), DatabaseError);  // no file name
  db.SetDatabaseName(File("missing.db"));
  EXPECT_THROW(db.Open(), DatabaseError);
  EXPECT_FALSE(db.Connected());
  // SQLite's plain open call creates a missing file, so Open has to ask for an existing one. A
  // mistyped path would otherwise yield an empty database.
  EXPECT_FALSE(fs::exists(File("missing.db")));

  db.CreateDatabase();
  EXPECT_TRUE(db.Connected());
  EXPECT_TRUE(fs::exists(File("missing.db")));
  sqlite3* handle = db.Handle();
  db.Open();  // already open: nothing happens
  EXPECT_EQ(db.Handle(), handle);
  db.Close();
  db.Close();
  EXPECT_FALSE(db.Connected());
  // The file name outlives Close, so the connection reopens without being told it again.
  db.Open();
  EXPECT_TRUE(db.Connected());
}

TEST_F(ConnectionTest, ExecuteRaisesTheEnginesMessage) {
  MakeDatabase(File("e.db"), "");
  TDISQLite3Database db;
  db.SetDatabaseName(File("e.db"));
  db.Open();
  try {
    db.Execute("INSERT INTO brak VALUES(1);");
    FAIL() << "no error raised";
  } catch (const DatabaseError& e) {
    // The whole text is compared, so a prefix or an error code added to the message fails here.
    EXPECT_STREQ(e.what(), "no such table: brak");
  }
  db.Close();
  EXPECT_THROW(db.Execute("SELECT 1;"), DatabaseError);
}

TEST_F(ConnectionTest, OnlyTheOutermostTransactionReachesTheEngine) {
  MakeDatabase(File("t.db"), "");
  TDISQLite3Database db;
  db.SetDatabaseName(File("t.db"));
  db.Open();
  // The depth must not fall below 0: at -1, the two starts that follow would reach only 1 instead
  // of 2.
  db.Commit();  // depth 0: nothing
  EXPECT_EQ(db.TransactionDepth(), 0);
  db.StartTransaction();
  db.StartTransaction();
  EXPECT_EQ(db.TransactionDepth(), 2);
  // sqlite3_get_autocommit gives 0 while a transaction is open. The depth goes 2, 1, 0 below, and
  // only the last step may turn autocommit back on.
  EXPECT_EQ(sqlite3_get_autocommit(db.Handle()), 0);
  db.Execute("INSERT INTO t VALUES('trzy');");
  db.Commit();
  EXPECT_EQ(db.TransactionDepth(), 1);
  EXPECT_EQ(sqlite3_get_autocommit(db.Handle()), 0) << "the inner commit ended the transaction";
  db.Commit();
  EXPECT_EQ(db.TransactionDepth(), 0);
  EXPECT_NE(sqlite3_get_autocommit(db.Handle()), 0);

  TDISQLite3Database other;
  other.SetDatabaseName(File("t.db"));
  other.Open();
  // Another connection sees committed rows only: the two from the fixture and 'trzy'.
  EXPECT_EQ(Count(other), "3");
}

TEST_F(ConnectionTest, AFailedCommitKeepsTheWritesForTheNextCommit) {
  MakeDatabase(File("c.db"), "");
  TDISQLite3Database writer, reader;
  writer.SetDatabaseName(File("c.db"));
  reader.SetDatabaseName(File("c.db"));
  writer.Open();
  reader.Open();

  writer.StartTransaction();
  writer.Execute("INSERT INTO t VALUES('trzy');");
  // The reader holds a shared lock in its own transaction: the commit,
  // without a busy timeout, cannot take the file.
  reader.StartTransaction();
  // A deferred BEGIN takes no lock until the first read, so this query has to run before the
  // writer's commit. It also shows that the uncommitted row stays hidden.
  EXPECT_EQ(Count(reader), "2");
  EXPECT_THROW(writer.Commit(), DatabaseError);
  // The depth is back at 0 although the engine still holds its transaction, since a commit refused
  // as busy leaves it open. The depth alone therefore does not tell whether writes are pending.
  EXPECT_EQ(writer.TransactionDepth(), 0);
  // Ends the reader's shared lock; with it still held, the writer's second commit would fail like
  // the first.
  reader.Commit();

  // SQLite rejects a BEGIN inside an open transaction, so the start has to notice the pending one.
  writer.StartTransaction();  // joins the transaction still open
  writer.Execute("INSERT INTO t VALUES('cztery');");
  writer.Commit();
  EXPECT_NE(sqlite3_get_autocommit(writer.Handle()), 0);
  // Two rows from the fixture, one from the failed commit and one added since: nothing was lost or
  // written twice.
  EXPECT_EQ(Count(reader), "4");
}

// Every direction of a key change, checked with the shells from outside.
struct KeyChange {
  // Becomes the end of the test's name, where googletest accepts only letters, digits and
  // underscores.
  const char* name;
  // An empty string means no key, here and in the new key.
  const char* from;
  const char* to;
};

class KeyChangeTest : public ConnectionTest, public ::testing::WithParamInterface<KeyChange> {};

TEST_P(KeyChangeTest, TheFileEndsInTheNewStateWithItsRows) {
  const KeyChange& change = GetParam();
  const std::string file = File("k.db");
  MakeDatabase(file, change.from);

  TDISQLite3Database db;
  db.SetDatabaseName(file);
  db.SetPassword(change.from);
  db.Open();
  db.ChangePassword(change.to);
  ASSERT_TRUE(db.Connected());
  EXPECT_EQ(Count(db), "2") << "the connection is open on the result";
  EXPECT_EQ(db.HasPassword(), std::string(change.to) != "");
  db.Close();
  EXPECT_FALSE(fs::exists(file + "-rekey"));

  if (std::string(change.to).empty()) {
    auto plain = CountTablesWith("sqlite3", file, "");
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    // The shell prints the number of tables, and t is the only one.
    EXPECT_EQ(plain.output, "1\n");
  } else {
    auto keyed = CountTablesWith("sqlcipher", file, change.to);
    EXPECT_EQ(keyed.exitCode, 0) << keyed.output;
    EXPECT_EQ(keyed.output, "1\n");
    // Both keyless reads have to fail, or the file would still be plain despite the new key.
    EXPECT_NE(CountTablesWith("sqlcipher", file, "").exitCode, 0);
    EXPECT_NE(CountTablesWith("sqlite3", file, "").exitCode, 0);
    // Without an old key there is nothing more to try: the keyless reads above cover that case.
    if (std::string(change.from) != "") {
      EXPECT_NE(CountTablesWith("sqlcipher", file, change.from).exitCode, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDirections, KeyChangeTest,
                         ::testing::Values(KeyChange{"PlainToKeyed", "", "ABCDEF0123"},
                                           KeyChange{"KeyedToPlain", "ABCDEF0123", ""},
                                           KeyChange{"KeyedToOtherKey", "ABCDEF0123", "9876"},
                                           KeyChange{"PlainStaysPlain", "", ""}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(ConnectionTest, AKeyChangeThatCannotBeDoneLeavesTheFileAsItWas) {
  const std::string file = File("f.db");
  MakeDatabase(file, "");
  TDISQLite3Database db;
  db.SetDatabaseName(file);
  db.Open();
  {
    // The new file can take no byte: the copy fails part way.
    FileSizeLimit noRoom(0);
    EXPECT_THROW(db.ChangePassword("ABC"), DatabaseError);
  }
  // After the failure the connection must still serve the old file with the old state, here no key
  // and two rows.
  EXPECT_TRUE(db.Connected());
  EXPECT_FALSE(db.HasPassword());
  EXPECT_EQ(Count(db), "2");
  db.Close();
  EXPECT_EQ(CountTablesWith("sqlite3", file, "").output, "1\n");
}

TEST_F(ConnectionTest, AKeyChangeWritesOnlyANewFileOfItsOwn) {
  const std::string file = File("g.db");
  MakeDatabase(file, "");
  // Names another program might have put beside the file stay as they are.
  std::ofstream(file + "-rekey") << "obcy";
  // The link's target does not exist, so a write through the link would create it. SQLite names a
  // journal after its database plus "-journal", so this is the journal name of a work file called
  // "g.db-rekey".
  fs::create_symlink(File("cel"), file + "-rekey-journal");

  TDISQLite3Database db;
  db.SetDatabaseName(file);
  db.Open();
  db.ChangePassword("ABC");
  EXPECT_EQ(Count(db), "2");
  db.Close();
  EXPECT_EQ(testing_support::ReadHostFile(file + "-rekey"), "obcy");
  EXPECT_FALSE(fs::exists(File("cel")));
  std::vector<std::string> names = testing_support::FolderNames(fs::path(file).parent_path());
  // rfind from position 0 matches only at the start, so this keeps the names that begin with g.db.
  // A work file left behind under such a name would show up as a fourth entry.
  std::erase_if(names, [](const std::string& name) { return name.rfind("g.db", 0) != 0; });
  EXPECT_EQ(names, (std::vector<std::string>{"g.db", "g.db-rekey", "g.db-rekey-journal"}));
}

TEST_F(ConnectionTest, ChangingTheKeyInsideATransactionIsRefused) {
  MakeDatabase(File("x.db"), "");
  TDISQLite3Database db;
  db.SetDatabaseName(File("x.db"));
  db.Open();
  db.StartTransaction();
  EXPECT_THROW(db.ChangePassword("ABC"), DatabaseError);
  db.Commit();
}

TEST_F(ConnectionTest, ANewKeyOnAnOpenConnectionTakesEffectAtOnce) {
  const std::string file = File("s.db");
  MakeDatabase(file, "K1");
  TDISQLite3Database db;
  db.SetDatabaseName(file);
  db.SetPassword("WRONG");
  // Opening succeeds even with a wrong key, because the key is first put to use when a page is
  // read. ListaTabel does that read.
  db.Open();
  EXPECT_FALSE(downloader::ListaTabel(db));
  db.SetPassword("K1");
  EXPECT_TRUE(db.Connected());
  EXPECT_TRUE(downloader::ListaTabel(db));
  db.SetPassword("");  // drops the key in use, so the keyed file cannot be read
  EXPECT_FALSE(downloader::ListaTabel(db));
}

TEST_F(ConnectionTest, BusyTimeoutIsKeptAcrossReopening) {
  MakeDatabase(File("b.db"), "");
  TDISQLite3Database db;
  db.SetDatabaseName(File("b.db"));
  db.SetBusyTimeout(5000);
  db.Open();
  EXPECT_EQ(db.BusyTimeout(), 5000);
  db.ChangePassword("K");  // reopens the file
  // Asks the engine itself, since BusyTimeout could return a remembered number that the reopened
  // handle never received.
  TSQLiteTable timeout(db, "PRAGMA busy_timeout");
  EXPECT_EQ(timeout.FieldAsString("timeout"), "5000");
}

}  // namespace
}  // namespace kestrova::db
