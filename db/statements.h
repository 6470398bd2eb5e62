// Running single statements on a connection: bound parameters, WykonajSQL
// (one statement, every failure swallowed) and the table-list probe
// ListaTabel, each in the interface thread's form and the downloader's.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "db/sqlite_connection.h"

namespace kestrova::db {

/// A bytes value (bound as a BLOB, never converted).
struct Bytes {
  std::string data;
};

/// A value bound to a statement: NULL, whole number, floating-point number,
/// text (UTF-8, bound as Windows-1250 bytes) or bytes.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Bytes>;
/// Values for the parameters ?1, ?2, ... in order.
using SqlParams = std::vector<SqlValue>;

/// Binds PARAMS to the statement's parameters in order; the SQLite result
/// of the first bind that fails, SQLITE_OK when all worked.
int BindParameters(sqlite3_stmt* statement, const SqlParams& params);
/// As above, but the values are bound in place (the engine keeps no copy):
/// PARAMS and KEEP, which receives the converted texts, must outlive the
/// statement's run, and the bindings must be cleared before they go.
int BindParameters(sqlite3_stmt* statement, const SqlParams& params,
                   std::vector<std::string>* keep);

/// The interface thread's WykonajSQL: compiles the first statement of SQL
/// (reusing the form the connection kept from an earlier run of the same
/// text), binds PARAMS, steps it once (a row counts as run) and resets it.
/// True when it ran; false when it could not be compiled or bound, or when
/// the step or the reset reported an error. Never raises.
bool WykonajSQL(TDISQLite3Database& db, const std::string& sql, const SqlParams& params = {});

/// The interface thread's ListaTabel: reads the names of all tables to the
/// end, retrying a busy or locked step (10 ms apart, 8 tries at most).
/// Raises DatabaseError with the engine's message when the file cannot be
/// read with the key in use.
void ListaTabel(TDISQLite3Database& db);

/// The statement of both ListaTabel forms.
inline constexpr const char* kTableListSql =
    "SELECT name FROM sqlite_master WHERE type=\"table\" ORDER BY name;";

namespace downloader {

/// The downloader's WykonajSQL: as the interface thread's, without a result.
void WykonajSQL(TDISQLite3Database& db, const std::string& sql, const SqlParams& params = {});

/// The downloader's ListaTabel: only compiles the statement (which reads
/// the schema, so a wrong key fails); true when that worked. Never raises.
bool ListaTabel(TDISQLite3Database& db);

}  // namespace downloader

}  // namespace kestrova::db
