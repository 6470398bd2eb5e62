#include "db/query_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "db/statements.h"
#include "platform/user_locale.h"
#include "settings_test_support.h"

namespace kestrova::db {
namespace {

using test_support::RunShell;
using test_support::SettingsTest;

class QueryTableTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    db_.SetDatabaseName(File("q.db"));
    db_.CreateDatabase();
    // One column for each way of declaring a type. The type of g is INTEGER followed by an empty
    // quoted name, which must not match INTEGER, and u checks that case does not matter.
    db_.Execute(
        "CREATE TABLE v(i INTEGER, b BOOLEAN, n NUMERIC, f FLOAT, d DOUBLE, r REAL, x BLOB, "
        "s varchar(10), t Text, g INTEGER \"\", u integer);");
  }
  void TearDown() override {
    // The database is closed before the base fixture's teardown, in the reverse order of SetUp.
    db_.Close();
    SettingsTest::TearDown();
  }
  TDISQLite3Database db_;
};

TEST(ColumnKindTest, DeclaredTypesGiveTheirKinds) {
  const struct {
    const char* declared;
    ColumnKind kind;
  } cases[] = {
      {"INTEGER", ColumnKind::WholeNumber},
      {"integer", ColumnKind::WholeNumber},
      {"BOOLEAN", ColumnKind::WholeNumber},
      {"NUMERIC", ColumnKind::FloatingPoint},
      {"FLOAT", ColumnKind::FloatingPoint},
      {"DOUBLE", ColumnKind::FloatingPoint},
      {"REAL", ColumnKind::FloatingPoint},
      {"BLOB", ColumnKind::Bytes},
      {"varchar(50)", ColumnKind::Text},
      {"Text", ColumnKind::Text},
      {"INTEGER \"\"", ColumnKind::Text},
      {"BIGINT", ColumnKind::Text},
      {"", ColumnKind::Text},
  };
  for (const auto& c : cases) EXPECT_EQ(KindOfDeclaredType(c.declared), c.kind) << c.declared;
}

TEST_F(QueryTableTest, ValuesReadAsTextByTheirColumnsKind) {
  platform::UserLocale locale;
  // The locale set here stays in force until it is set again, so the test restores the default at
  // its end.
  locale.decimalSeparator = ",";
  platform::SetUserLocale(locale);
  // SQLite keeps '12abc' as text even in an INTEGER column, because it is not a well-formed
  // number, so the reader itself has to take the 12 from its start.
  ASSERT_TRUE(WykonajSQL(db_,
                         "INSERT INTO v VALUES('12abc', 1, 2.5, 0.1, NULL, 3, x'00FF41', 'Łódź', "
                         "NULL, 7, 'bez liczby');"));
  ASSERT_TRUE(WykonajSQL(db_,
                         "INSERT INTO v VALUES(NULL, '', NULL, NULL, 1e20, -0.5, NULL, NULL, "
                         "'', '', 42);"));
  TSQLiteTable table(db_, "SELECT * FROM v");
  ASSERT_EQ(table.RowCount(), 2u);
  const std::vector<std::string> names{"I", "B", "N", "F", "D", "R", "X", "S", "T", "G", "U"};
  EXPECT_EQ(table.ColumnNames(), names);

  const struct {
    const char* column;
    const char* first;
    const char* second;
  } cases[] = {
      {"i", "12", "0"},   // text in an integer column: the number at its start; NULL 0
      {"b", "1", "0"},    // the empty text reads as 0
      {"n", "2,5", "0"},  // the user's decimal separator; NULL 0
      {"f", "0,1", "0"},
      {"d", "0", "1e+20"},
      {"r", "3", "-0,5"},
      {"x",
       "\x00\xFF"
       "A",
       ""},               // bytes as stored
      {"s", "Łódź", ""},  // text comes back from Windows-1250; NULL is empty
      {"t", "", ""},
      {"g", "7", ""},    // INTEGER "" is not INTEGER: read as text
      {"u", "0", "42"},  // lower-case integer is INTEGER
  };
  for (const auto& c : cases) {
    table.MoveFirst();
    // The expected bytes for x begin with a zero, where strlen would stop at length 0, so the
    // length 3 is given explicitly.
    EXPECT_EQ(table.FieldAsString(c.column),
              std::string(c.first, c.column[0] == 'x' ? 3 : std::strlen(c.first)))
        << c.column;
    table.Next();
    EXPECT_EQ(table.FieldAsString(c.column), c.second) << c.column;
  }
  platform::SetUserLocale(platform::UserLocale());
}

// A row read row by row gives each value's bytes exactly as SQLite renders
// the value as text, whatever it holds.
TEST_F(QueryTableTest, RowByRowBytesAreSqlitesOwnTextOfEveryKindOfValue) {
  ASSERT_TRUE(WykonajSQL(db_,
                         "INSERT INTO v(i) VALUES (0), (-1), (42), (9223372036854775807), "
                         "(-9223372036854775808), (2.5), (-0.1), (1e300), ('tekst'), (''), "
                         "(x'00FF41'), (NULL), (CAST(x'B3F3649F' AS TEXT));"));
  std::vector<std::string> values;
  ASSERT_TRUE(ReadRowByRow(db_, "SELECT i, CAST(i AS TEXT), typeof(i) FROM v ORDER BY rowid", {},
                           [&](const StoredRow& row) {
                             const std::string value(row.Bytes(0));
                             EXPECT_EQ(value, std::string(row.Bytes(1))) << row.Bytes(2);
                             values.push_back(value);
                           }));
  ASSERT_EQ(values.size(), 13u);
  EXPECT_EQ(values[3], "9223372036854775807");
  EXPECT_EQ(values[4], "-9223372036854775808");
  EXPECT_EQ(values[11], "");
}

// Result columns of an expression have no declared type. The first row fixes the kind for the
// whole column, and a NULL there gives Text.
TEST_F(QueryTableTest, ExpressionsTakeTheKindOfTheFirstRow) {
  TSQLiteTable table(db_,
                     "SELECT 5 AS a, 1.5 AS b, 'x' AS c, x'01' AS d, NULL AS e "
                     "UNION ALL SELECT 'tekst', 'tekst', 7, 'y', 3");
  ASSERT_EQ(table.RowCount(), 2u);
  EXPECT_EQ(table.Kind(0), ColumnKind::WholeNumber);
  EXPECT_EQ(table.Kind(1), ColumnKind::FloatingPoint);
  EXPECT_EQ(table.Kind(2), ColumnKind::Text);
  EXPECT_EQ(table.Kind(3), ColumnKind::Bytes);
  EXPECT_EQ(table.Kind(4), ColumnKind::Text);
  table.Next();
  // Column a became a whole number through the 5 in row one, so 'tekst' has no digits to read and
  // gives 0. Column c became text, so the number 7 reads as "7".
  EXPECT_EQ(table.FieldAsString("A"), "0");
  EXPECT_EQ(table.FieldAsString("C"), "7");
  EXPECT_EQ(table.FieldAsString("E"), "3");
  // By position the same texts.
  EXPECT_EQ(table.FieldAsStringAt(0), "0");
  EXPECT_EQ(table.FieldAsStringAt(2), "7");
  EXPECT_EQ(table.FieldAsStringAt(4), "3");
}

TEST_F(QueryTableTest, CursorAndTheThreeFailures) {
  WykonajSQL(db_, "INSERT INTO v(s) VALUES('a');");
  WykonajSQL(db_, "INSERT INTO v(s) VALUES('b');");
  TSQLiteTable table(db_, "SELECT s FROM v ORDER BY s");
  EXPECT_FALSE(table.Eof());
  EXPECT_EQ(table.FieldAsString("S"), "a");
  table.Next();
  EXPECT_EQ(table.FieldAsString("s"), "b");
  table.Next();
  EXPECT_TRUE(table.Eof());
  table.Next();  // nothing at the end
  EXPECT_EQ(table.Row(), 2u);

  // Returns the text of the DatabaseError that a read throws, or "no error", so the exact messages
  // can be compared.
  auto message = [](auto read) {
    try {
      read();
    } catch (const DatabaseError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { table.FieldAsString("s"); }), "Table is at End of File");
  // The cursor is still past the last row here. The unknown column is reported all the same, so
  // the name is checked before the position, and the index below follows the same order.
  EXPECT_EQ(message([&] { table.FieldAsString("brak"); }), "Field not found in dataset: brak");
  EXPECT_EQ(message([&] { table.FieldAsStringAt(0); }), "Table is at End of File");
  EXPECT_EQ(message([&] { table.FieldAsStringAt(1); }), "Field index out of range");
  EXPECT_TRUE(table.MoveFirst());
  EXPECT_EQ(table.FieldAsString("s"), "a");

  TSQLiteTable empty(db_, "SELECT s FROM v WHERE s = ?1", {std::string("nie ma")});
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(empty.RowCount(), 0u);
  EXPECT_FALSE(empty.MoveFirst());
  // An empty result has its own message, although its cursor is at the end as well.
  EXPECT_EQ(message([&] { empty.FieldAsString("s"); }), "Field s Not found. Empty dataset");
}

TEST_F(QueryTableTest, AQueryThatCannotBeCompiledIsEmptyWithoutAMessage) {
  TSQLiteTable table(db_, "SELECT * FROM brak");
  EXPECT_TRUE(table.Eof());
  EXPECT_FALSE(table.Incomplete());
  EXPECT_TRUE(user_.shown.empty());
}

TEST_F(QueryTableTest, AFailureWhileReadingShowsTheMessageAndKeepsTheRowsRead) {
  // Rows 1 and 2 yield their own number. Row 3 reaches abs(), whose result 9223372036854775808
  // does not fit a signed 64-bit integer, so SQLite raises an error and row 4 is never read.
  for (int i = 1; i <= 4; ++i) WykonajSQL(db_, "INSERT INTO v(i) VALUES(?1);", {std::int64_t{i}});
  // abs() of the smallest whole number fails when the third row is read.
  TSQLiteTable table(db_,
                     "SELECT CASE WHEN i < 3 THEN i ELSE abs(-9223372036854775807 - 1) END AS w "
                     "FROM v");
  EXPECT_TRUE(table.Incomplete());
  ASSERT_EQ(table.RowCount(), 2u);
  EXPECT_EQ(table.FieldAsString("w"), "1");
  ASSERT_EQ(user_.shown.size(), 1u);
  EXPECT_EQ(user_.shown[0].what, "error");
  EXPECT_EQ(user_.shown[0].text, "Could not prepare SQL statement");
}

}  // namespace
}  // namespace kestrova::db
