#include "db/commit_on_exit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "db/query_table.h"
#include "settings_test_support.h"

namespace kestrova::db {
namespace {

using test_support::SettingsTest;

class CommitOnExitTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    Connect(writer_);
    writer_.Execute("CREATE TABLE t(a TEXT);");
    Connect(reader_);
  }

  void Connect(TDISQLite3Database& db) {
    db.SetDatabaseName(File("t.db"));
    db.CreateDatabase();
  }

  // The rows of t as a second connection sees them: only what was committed.
  std::string Committed() {
    TSQLiteTable table(reader_, "SELECT group_concat(a, ',') AS rows FROM t");
    return table.FieldAsString("rows");
  }

  // Writes ROWS one by one in a CommitOnExit scope; the row "zły" fails the
  // way a bad row of a reply does, and "koniec" leaves the scope early.
  void WriteRows(const std::vector<std::string>& rows) {
    CommitOnExit transaction(writer_);
    for (const std::string& row : rows) {
      if (row == "zły") throw std::runtime_error("zły wiersz");
      if (row == "koniec") return;
      writer_.Execute("INSERT INTO t VALUES('" + row + "');");
    }
  }

  TDISQLite3Database writer_, reader_;
};

TEST_F(CommitOnExitTest, EveryWayOutOfTheScopeCommitsWhatWasWritten) {
  struct Case {
    const char* how;
    std::vector<std::string> rows;
    const char* committed;
    bool raises;
  };
  const Case cases[] = {
      {"at its end", {"a", "b"}, "a,b", false},
      {"at an early return", {"c", "koniec", "x"}, "a,b,c", false},
      {"when a row fails", {"d", "e", "zły", "y"}, "a,b,c,d,e", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.raises) {
      EXPECT_THROW(WriteRows(c.rows), std::runtime_error);
    } else {
      EXPECT_NO_THROW(WriteRows(c.rows));
    }
    EXPECT_EQ(writer_.TransactionDepth(), 0);
    EXPECT_NE(sqlite3_get_autocommit(writer_.Handle()), 0) << "a transaction was left open";
    EXPECT_EQ(Committed(), c.committed);
  }
}

TEST_F(CommitOnExitTest, AnInnerScopeJoinsTheOuterTransaction) {
  {
    CommitOnExit outer(writer_);
    EXPECT_THROW(WriteRows({"a", "zły"}), std::runtime_error);
    EXPECT_EQ(writer_.TransactionDepth(), 1);
    EXPECT_EQ(Committed(), "") << "the inner scope ended the outer transaction";
  }
  EXPECT_EQ(Committed(), "a");
}

TEST_F(CommitOnExitTest, AFailedCommitIsRaisedUnlessAnotherErrorIsLeaving) {
  // The reader's open transaction holds a shared lock: without a busy
  // timeout the writer's commit cannot take the file.
  reader_.StartTransaction();
  EXPECT_EQ(Committed(), "");
  EXPECT_THROW(WriteRows({"a"}), DatabaseError);
  try {
    WriteRows({"b", "zły"});
    ADD_FAILURE() << "nothing was raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "zły wiersz") << "the row's failure was replaced";
  }
  reader_.Commit();
  // The writes wait in the engine's open transaction for the next commit.
  WriteRows({"c"});
  EXPECT_EQ(Committed(), "a,b,c");
}

}  // namespace
}  // namespace kestrova::db
