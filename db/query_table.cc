#include "db/query_table.h"

#include <sqlite3.h>

#include <charconv>

#include "platform/case_fold.h"
#include "platform/facilities.h"
#include "platform/text_encoding.h"
#include "platform/user_interaction.h"
#include "platform/user_locale.h"

namespace kestrova::db {
namespace {

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

ColumnKind KindOfStorageClass(int type) {
  // NULL falls to Text, so a column without a declared type whose first value is NULL is read as
  // text in the later rows too.
  switch (type) {
    case SQLITE_INTEGER:
      return ColumnKind::WholeNumber;
    case SQLITE_FLOAT:
      return ColumnKind::FloatingPoint;
    case SQLITE_BLOB:
      return ColumnKind::Bytes;
    default:
      return ColumnKind::Text;
  }
}

// The shortest decimal form that reads back as the same number, with the
// user's decimal separator.
std::string FloatText(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  std::string text(buffer, end);
  const std::string& separator = platform::TheUserLocale().decimalSeparator;
  // Just a dot that is present is replaced: with a comma as separator 1.5 becomes 1,5, while 3.0
  // is already written as 3.
  if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;

// The kinds of the statement's columns, fixed at its first row: the declared
// type of a column, else the storage class of its first value.
std::vector<ColumnKind> KindsOf(sqlite3_stmt* statement) {
  std::vector<ColumnKind> kinds;
  const int columns = sqlite3_column_count(statement);
  for (int i = 0; i < columns; ++i) {
    // SQLite gives no declared type for an expression such as count(*); the first row's value then
    // decides, which is why a current row is needed here.
    const char* declared = sqlite3_column_decltype(statement, i);
    kinds.push_back(declared ? KindOfDeclaredType(declared)
                             : KindOfStorageClass(sqlite3_column_type(statement, i)));
  }
  return kinds;
}

// The value at column I of the statement's current row, kept as its KIND says.
Cell ReadCell(sqlite3_stmt* statement, int i, ColumnKind kind) {
  switch (kind) {
    case ColumnKind::WholeNumber:
      // A stored text gives the whole number at its start, NULL gives 0.
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, i));
    case ColumnKind::FloatingPoint:
      return sqlite3_column_double(statement, i);
    case ColumnKind::Bytes:
    case ColumnKind::Text:
      if (sqlite3_column_type(statement, i) == SQLITE_NULL) return std::monostate{};
      {
        // The pointer is fetched before the length, the order SQLite recommends. A zero-length
        // blob gives a null pointer and becomes an empty string, kept apart from NULL, which was
        // returned above as monostate.
        const void* bytes = sqlite3_column_blob(statement, i);
        const int size = sqlite3_column_bytes(statement, i);
        return std::string(static_cast<const char*>(bytes ? bytes : ""), static_cast<size_t>(size));
      }
  }
  return std::monostate{};
}

// A kept value as text.
std::string CellText(ColumnKind kind, const Cell& cell) {
  switch (kind) {
    case ColumnKind::WholeNumber:
      // ReadCell stores a number for both numeric kinds, even for NULL, so this get cannot throw
      // as long as the cell was read with the same kind.
      return std::to_string(std::get<std::int64_t>(cell));
    case ColumnKind::FloatingPoint:
      return FloatText(std::get<double>(cell));
    case ColumnKind::Bytes:
      return std::holds_alternative<std::string>(cell) ? std::get<std::string>(cell) : "";
    case ColumnKind::Text:
      // Text is kept in its stored Windows-1250 form and converted when asked for; Bytes values
      // are returned unconverted.
      return std::holds_alternative<std::string>(cell)
                 ? platform::Cp1250ToUtf8(std::get<std::string>(cell))
                 : "";
  }
  return "";
}

void ShowReadFailure() {
  platform::UserInteraction* user = platform::Os().user;
  if (user) user->ShowMessage(platform::MessageKind::Error, kQueryTableCaption, kCouldNotPrepare);
}

}  // namespace

ColumnKind KindOfDeclaredType(const std::string& declaredType) {
  // The whole declared type must match, letter case aside: "integer" is a whole number, while
  // "INT" or "NUMERIC(10,2)" falls through to Text.
  const std::string type = UpperAscii(declaredType);
  if (type == "INTEGER" || type == "BOOLEAN") return ColumnKind::WholeNumber;
  if (type == "NUMERIC" || type == "FLOAT" || type == "DOUBLE" || type == "REAL") {
    return ColumnKind::FloatingPoint;
  }
  if (type == "BLOB") return ColumnKind::Bytes;
  return ColumnKind::Text;
}

TSQLiteTable::TSQLiteTable(TDISQLite3Database& db, const std::string& sql,
                           const SqlParams& params) {
  // With no open database, or a query that cannot be compiled or bound, the table stays empty and
  // no message is shown.
  if (!db.Handle()) return;
  {
    // The connection keeps the compiled query, so a query run once per
    // instrument is compiled once; it is reset before the lock goes, which
    // ends its reading.
    auto [lock, kept] = db.UseKeptStatements();
    int rc = SQLITE_OK;
    sqlite3_stmt* statement = kept.Get(sql, &rc);
    if (!statement) return;
    if (BindParameters(statement, params) == SQLITE_OK) ReadRows(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
  cursor_ = 0;
  // Shown after the block that holds the lock has ended, so the lock is not kept while the user
  // reads the message.
  if (incomplete_) ShowReadFailure();
}

void TSQLiteTable::ReadRows(sqlite3_stmt* statement) {
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      // The rows read before the failure stay in the table.
      incomplete_ = true;
      break;
    }
    const int columns = sqlite3_column_count(statement);
    // Names and kinds are taken with the first row, so a query without rows leaves names_ empty,
    // which ColumnIndex reports as an empty dataset.
    if (rows_.empty()) {
      for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        names_.push_back(UpperAscii(platform::Cp1250ToUtf8(name ? name : "")));
      }
      kinds_ = KindsOf(statement);
    }
    std::vector<Cell>& row = rows_.emplace_back();
    row.reserve(columns);
    for (int i = 0; i < columns; ++i) row.push_back(ReadCell(statement, i, kinds_[i]));
  }
}

void TSQLiteTable::Next() {
  if (!Eof()) ++cursor_;
}

bool TSQLiteTable::MoveFirst() {
  cursor_ = 0;
  return !rows_.empty();
}

std::size_t TSQLiteTable::ColumnIndex(const std::string& name) const {
  if (names_.empty()) throw DatabaseError("Field " + name + " Not found. Empty dataset");
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // When two columns share a name, the first one is found; the second can be reached through
    // FieldAsStringAt.
    if (platform::EqualsIgnoreCase(names_[i], name)) return i;
  }
  throw DatabaseError("Field not found in dataset: " + name);
}

std::string TSQLiteTable::FieldAsString(const std::string& name) const {
  // The column is looked up before the end check, so an unknown name is reported as such even past
  // the last row.
  const std::size_t column = ColumnIndex(name);
  if (Eof()) throw DatabaseError("Table is at End of File");
  return CellAsText(column, rows_[cursor_][column]);
}

std::string TSQLiteTable::FieldAsStringAt(std::size_t column) const {
  if (column >= names_.size()) throw DatabaseError("Field index out of range");
  if (Eof()) throw DatabaseError("Table is at End of File");
  return CellAsText(column, rows_[cursor_][column]);
}

std::string TSQLiteTable::CellAsText(std::size_t column, const Cell& cell) const {
  return CellText(kinds_[column], cell);
}

std::string_view StoredRow::Bytes(std::size_t column) const {
  // One look at the value through the statement (each sqlite3_column_*
  // call takes the connection's lock); the connection is the caller's
  // alone while its rows are read.
  sqlite3_value* value = sqlite3_column_value(statement_, static_cast<int>(column));
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER: {
      // The digits SQLite would render ("%lld"), without it making a text
      // of the value in the row.
      const auto [end, ec] =
          std::to_chars(number_, number_ + sizeof number_, sqlite3_value_int64(value));
      return {number_, static_cast<size_t>(end - number_)};
    }
    default: {
      const void* bytes = sqlite3_value_blob(value);
      if (!bytes) return {};
      return {static_cast<const char*>(bytes), static_cast<size_t>(sqlite3_value_bytes(value))};
    }
  }
}

std::string StoredRow::FieldAsString(std::size_t column) const {
  if (column >= kinds_.size()) throw DatabaseError("Field index out of range");
  return CellText(kinds_[column], ReadCell(statement_, static_cast<int>(column), kinds_[column]));
}

// False means that stepping failed, possibly after some rows were visited. A closed database or a
// query that cannot be compiled or bound returns true with no visit.
bool ReadRowByRow(TDISQLite3Database& db, const std::string& sql, const SqlParams& params,
                  const std::function<void(const StoredRow&)>& visit) {
  if (!db.Handle()) return true;
  bool incomplete = false;
  {
    auto [lock, kept] = db.UseKeptStatements();
    int rc = SQLITE_OK;
    sqlite3_stmt* statement = kept.Get(sql, &rc);
    if (!statement) return true;
    // The statement is reset before the lock goes, whatever VISIT does.
    struct Reset {
      sqlite3_stmt* statement;
      ~Reset() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
      }
    } reset{statement};
    if (BindParameters(statement, params) == SQLITE_OK) {
      std::vector<ColumnKind> kinds;
      for (;;) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
          incomplete = true;
          break;
        }
        // A row has at least one column, so kinds is empty just before the first row and is not
        // worked out again.
        if (kinds.empty()) kinds = KindsOf(statement);
        // The row reads from the live statement and the lock is still held, so VISIT must take
        // what it needs before it returns.
        visit(StoredRow(statement, kinds));
      }
    }
  }
  if (incomplete) ShowReadFailure();
  return !incomplete;
}

}  // namespace kestrova::db
