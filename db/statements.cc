/*
 * Runs SQL with bound parameters and queries the table list. Both WykonajSQL functions go through
 * RunOnce, which borrows a kept compiled statement and holds the connection's lock on it until the
 * run ends, so two threads cannot step it at once. One returns success as a bool, the other drops
 * it. The ListaTabel pair compile and finalise a statement of their own: one steps through the
 * rows and throws on failure, the other only compiles and returns false.
 */
#include "db/statements.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/text_encoding.h"

namespace kestrova::db {
namespace {

// Tries of one step of the interface thread's ListaTabel on a busy file.
constexpr int kTableListTries = 8;
constexpr auto kTableListPause = std::chrono::milliseconds(10);

// Compiles (or takes the kept compiled form), binds, steps once and resets.
bool RunOnce(TDISQLite3Database& db, const std::string& sql, const SqlParams& params) {
  // An exception, for example from a text conversion or an allocation, also ends as a plain false.
  try {
    if (!db.Handle()) return false;
    auto [lock, kept] = db.UseKeptStatements();
    int rc = SQLITE_OK;
    sqlite3_stmt* statement = kept.Get(sql, &rc);
    if (!statement) return rc == SQLITE_OK;  // only blanks or a comment: nothing to run
    // The converted values live here until the statement has run, so the
    // engine reads them in place instead of copying each one.
    std::vector<std::string> converted;
    bool ran = BindParameters(statement, params, &converted) == SQLITE_OK;
    if (ran) {
      rc = sqlite3_step(statement);
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) ran = false;
      // Ends the statement even when a row is still pending, so it is not left running while kept;
      // after a failed step it returns that error again.
      rc = sqlite3_reset(statement);
      if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) ran = false;
    }
    // The kept statement must not point at the values once they are gone.
    sqlite3_clear_bindings(statement);
    return ran;
  } catch (...) {
    return false;
  }
}

}  // namespace

int BindParameters(sqlite3_stmt* statement, const SqlParams& params) {
  return BindParameters(statement, params, nullptr);
}

int BindParameters(sqlite3_stmt* statement, const SqlParams& params,
                   std::vector<std::string>* keep) {
  // Growth would move the strings, and a short string holds its characters inside itself, so
  // pointers already bound would dangle. One slot per parameter prevents that, provided the vector
  // comes in empty.
  if (keep != nullptr) keep->reserve(params.size());
  int index = 0;
  for (const SqlValue& value : params) {
    ++index;
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
      rc = sqlite3_bind_null(statement, index);
    } else if (const auto* whole = std::get_if<std::int64_t>(&value)) {
      rc = sqlite3_bind_int64(statement, index, *whole);
    } else if (const auto* real = std::get_if<double>(&value)) {
      rc = sqlite3_bind_double(statement, index, *real);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      // Plain ASCII reads the same in Windows-1250: no conversion, no copy.
      const bool ascii = std::all_of(text->begin(), text->end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      if (keep == nullptr) {
        const std::string ansi = ascii ? *text : platform::Utf8ToCp1250(*text);
        rc = sqlite3_bind_text(statement, index, ansi.data(), static_cast<int>(ansi.size()),
                               SQLITE_TRANSIENT);
      } else {
        // ASCII text is bound straight from params, so params must outlive the run just as keep
        // must.
        const std::string& ansi = ascii ? *text : keep->emplace_back(platform::Utf8ToCp1250(*text));
        rc = sqlite3_bind_text(statement, index, ansi.data(), static_cast<int>(ansi.size()),
                               SQLITE_STATIC);
      }
    } else {
      const std::string& bytes = std::get<Bytes>(value).data;
      rc = sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()),
                             keep == nullptr ? SQLITE_TRANSIENT : SQLITE_STATIC);
    }
    // Three values for two placeholders stop at index 3 with SQLITE_RANGE, and RunOnce returns
    // false without stepping. One value for two leaves the second reading as NULL.
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

bool WykonajSQL(TDISQLite3Database& db, const std::string& sql, const SqlParams& params) {
  return RunOnce(db, sql, params);
}

void ListaTabel(TDISQLite3Database& db) {
  sqlite3* handle = db.Handle();
  if (!handle) throw DatabaseError("Database not open", SQLITE_MISUSE);
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(handle, kTableListSql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) {
    // Taken before finalising, which may change the connection's latest message.
    std::string message = db.LastError();
    sqlite3_finalize(statement);
    throw DatabaseError(message, rc);
  }
  int tries = 0;
  for (;;) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      tries = 0;
      continue;
    }
    if (rc == SQLITE_DONE) break;
    // Up to seven busy answers in a row are each followed by a 10 ms pause, 70 ms in all; the
    // eighth throws. A row sets the count back to 0.
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++tries < kTableListTries) {
      std::this_thread::sleep_for(kTableListPause);
      continue;
    }
    std::string message = db.LastError();
    sqlite3_finalize(statement);
    throw DatabaseError(message, rc);
  }
  sqlite3_finalize(statement);
}

namespace downloader {

void WykonajSQL(TDISQLite3Database& db, const std::string& sql, const SqlParams& params) {
  RunOnce(db, sql, params);
}

bool ListaTabel(TDISQLite3Database& db) {
  if (!db.Handle()) return false;
  sqlite3_stmt* statement = nullptr;
  const bool compiled =
      sqlite3_prepare_v2(db.Handle(), kTableListSql, -1, &statement, nullptr) == SQLITE_OK;
  // After a failed compile the pointer is null, which finalising accepts.
  sqlite3_finalize(statement);
  return compiled;
}

}  // namespace downloader

}  // namespace kestrova::db
