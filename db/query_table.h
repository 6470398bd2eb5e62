// The query table (TSQLiteTable): the result of one query, read completely
// when the table is made, with a cursor over its rows and every value handed
// out as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/sqlite_connection.h"
#include "db/statements.h"

namespace kestrova::db {

/// How a column's values are kept and read, fixed per column.
enum class ColumnKind { WholeNumber, FloatingPoint, Bytes, Text };

/// The kind a declared column type gives (compared upper-cased and whole:
/// "INTEGER", "BOOLEAN"; "NUMERIC", "FLOAT", "DOUBLE", "REAL"; "BLOB"; any
/// other type is text).
ColumnKind KindOfDeclaredType(const std::string& declaredType);

/// The message box text shown when reading the rows fails.
inline constexpr const char* kCouldNotPrepare = "Could not prepare SQL statement";
/// The caption of that box: the application's title.
inline constexpr const char* kQueryTableCaption = "Instalator";

class TSQLiteTable {
 public:
  /// Runs SQL with PARAMS on DB at once and keeps every row. A query that
  /// cannot be compiled gives an empty table without a message; a failure
  /// while the rows are read shows "Could not prepare SQL statement" to the
  /// user and keeps the rows read before it. The cursor is on the first row.
  TSQLiteTable(TDISQLite3Database& db, const std::string& sql, const SqlParams& params = {});

  std::size_t RowCount() const { return rows_.size(); }
  /// End of data: the cursor is past the last row (at once when empty).
  bool Eof() const { return cursor_ >= rows_.size(); }
  std::size_t Row() const { return cursor_; }
  /// Moves to the next row; nothing at the end of data.
  void Next();
  /// Back to the first row; false when there are no rows.
  bool MoveFirst();

  /// The value of the named column (any letter case) of the current row as
  /// text. Raises DatabaseError "Field not found in dataset: NAME" for an
  /// unknown name, "Field NAME Not found. Empty dataset" when the result has
  /// no rows, "Table is at End of File" at the end of data.
  std::string FieldAsString(const std::string& name) const;
  /// The same for the column at COLUMN (from 0) of the query's result;
  /// raises DatabaseError "Field index out of range" beyond the last.
  std::string FieldAsStringAt(std::size_t column) const;

  /// Upper-cased column names (empty when the result had no rows).
  const std::vector<std::string>& ColumnNames() const { return names_; }
  ColumnKind Kind(std::size_t column) const { return kinds_.at(column); }
  /// True when reading the rows stopped at a failure.
  bool Incomplete() const { return incomplete_; }

 private:
  using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;

  void ReadRows(sqlite3_stmt* statement);
  std::size_t ColumnIndex(const std::string& name) const;
  std::string CellAsText(std::size_t column, const Cell& cell) const;

  std::vector<std::string> names_;
  std::vector<ColumnKind> kinds_;
  std::vector<std::vector<Cell>> rows_;
  std::size_t cursor_ = 0;
  bool incomplete_ = false;
};

/// One row of a query while it is read (ReadRowByRow): nothing of it is
/// kept once the next row is read.
class StoredRow {
 public:
  StoredRow(sqlite3_stmt* statement, const std::vector<ColumnKind>& kinds)
      : statement_(statement), kinds_(kinds) {}

  std::size_t ColumnCount() const { return kinds_.size(); }
  ColumnKind Kind(std::size_t column) const { return kinds_.at(column); }
  /// The value at COLUMN (from 0) as SQLite renders it as text, the stored
  /// bytes themselves (not converted from the code page); empty for NULL.
  /// The text of a whole number is valid until the next call.
  std::string_view Bytes(std::size_t column) const;
  /// The value at COLUMN as TSQLiteTable::FieldAsStringAt gives it.
  std::string FieldAsString(std::size_t column) const;

 private:
  sqlite3_stmt* statement_;
  const std::vector<ColumnKind>& kinds_;
  mutable char number_[24] = {};  // the text of the last whole number read
};

/// Runs SQL with PARAMS on DB as TSQLiteTable does, but hands each row to
/// VISIT as it is read instead of keeping it (a long result is compared or
/// taken over without a copy of every value). Every row is read. False when
/// reading the rows stopped at a failure, which is shown to the user as
/// TSQLiteTable shows it; a query that cannot be compiled gives no rows.
/// VISIT must not use DB.
bool ReadRowByRow(TDISQLite3Database& db, const std::string& sql, const SqlParams& params,
                  const std::function<void(const StoredRow&)>& visit);

}  // namespace kestrova::db
