#include "db/sqlite_connection.h"

#include <sqlite3.h>

#include "db/row_text_function.h"
#include "db/sqlite_engine.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"
#include "platform/text_encoding.h"

namespace kestrova::db {
namespace {

// The name under which the fresh file of a key change is attached.
constexpr const char* kExportSchema = "kestrova_rekey";

// Overwrites a key before its memory is given back.
void Wipe(std::string& secret) {
  volatile char* p = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

std::string EngineMessage(sqlite3* handle, int rc) {
  if (handle) return platform::Cp1250ToUtf8(sqlite3_errmsg(handle));
  return sqlite3_errstr(rc);
}

}  // namespace

TDISQLite3Database::TDISQLite3Database() = default;

TDISQLite3Database::~TDISQLite3Database() {
  Close();
  Wipe(key_);
}

void TDISQLite3Database::SetDatabaseName(const std::string& hostPath) { fileName_ = hostPath; }

void TDISQLite3Database::SetPassword(const std::string& key) {
  if (key == key_) return;
  Wipe(key_);
  key_ = key;
  if (Connected()) {
    Close();
    OpenWithFlags(SQLITE_OPEN_READWRITE);
  }
}

void TDISQLite3Database::CreateDatabase() {
  if (Connected()) return;
  OpenWithFlags(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void TDISQLite3Database::Open() {
  if (Connected()) return;
  OpenWithFlags(SQLITE_OPEN_READWRITE);
}

void TDISQLite3Database::OpenForReading() {
  if (Connected()) return;
  OpenWithFlags(SQLITE_OPEN_READONLY);
}

void TDISQLite3Database::OpenWithFlags(int flags) {
  std::string why;
  if (!EngineUsable(&why)) throw DatabaseError(why);
  if (fileName_.empty()) throw DatabaseError("No database file name", SQLITE_CANTOPEN);
  if ((flags & SQLITE_OPEN_READWRITE) != 0) {
    // The engine follows links, for the database and for the journal it
    // makes beside it: a writer must not.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
      const std::string file = fileName_ + suffix;
      if (platform::HostPathThroughLink(platform::PathFromText(file))) {
        throw LinkRefused("Reached through a symbolic link, not opened: " + file, SQLITE_CANTOPEN);
      }
    }
  }
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(fileName_.c_str(), &handle, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = EngineMessage(handle, rc);
    sqlite3_close_v2(handle);
    throw DatabaseError(message, rc);
  }
  if (!key_.empty()) {
    rc = sqlite3_key(handle, key_.data(), static_cast<int>(key_.size()));
    if (rc != SQLITE_OK) {
      std::string message = EngineMessage(handle, rc);
      sqlite3_close_v2(handle);
      throw DatabaseError(message, rc);
    }
  }
  rc = AddRowTextFunction(handle);
  if (rc != SQLITE_OK) {
    std::string message = EngineMessage(handle, rc);
    sqlite3_close_v2(handle);
    throw DatabaseError(message, rc);
  }
  if (busyTimeout_ > 0) sqlite3_busy_timeout(handle, busyTimeout_);
  handle_ = handle;
  depth_ = 0;
}

void TDISQLite3Database::FinalizeKeptStatements() {
  std::lock_guard lock(keptMutex_);
  for (auto& [sql, statement] : kept_) sqlite3_finalize(statement);
  kept_.clear();
}

std::pair<std::unique_lock<std::mutex>, TDISQLite3Database::KeptStatements>
TDISQLite3Database::UseKeptStatements() {
  return {std::unique_lock(keptMutex_), KeptStatements(*this)};
}

sqlite3_stmt* TDISQLite3Database::KeptStatements::Get(const std::string& sql, int* rc) {
  *rc = SQLITE_OK;
  auto& kept = db_.kept_;
  // The latest statement first: a bulk write finds its own at once.
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->first == sql) {
      if (it != kept.begin()) kept.splice(kept.begin(), kept, it);
      sqlite3_reset(kept.front().second);
      sqlite3_clear_bindings(kept.front().second);
      return kept.front().second;
    }
  }
  if (!db_.handle_) {
    *rc = SQLITE_MISUSE;
    return nullptr;
  }
  const std::string ansiSql = platform::Utf8ToCp1250(sql);
  sqlite3_stmt* statement = nullptr;
  *rc = sqlite3_prepare_v2(db_.handle_, ansiSql.c_str(), static_cast<int>(ansiSql.size()),
                           &statement, nullptr);
  if (*rc != SQLITE_OK || !statement) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  kept.emplace_front(sql, statement);
  if (kept.size() > kKeptStatements) {
    sqlite3_finalize(kept.back().second);
    kept.pop_back();
  }
  return statement;
}

void TDISQLite3Database::Close() {
  FinalizeKeptStatements();
  if (!handle_) return;
  // close_v2 lets a statement still being finalised elsewhere end first.
  sqlite3_close_v2(handle_);
  handle_ = nullptr;
  depth_ = 0;
}

void TDISQLite3Database::Execute(const std::string& sql) {
  if (!handle_) throw DatabaseError("Database not open", SQLITE_MISUSE);
  const std::string ansi = platform::Utf8ToCp1250(sql);
  char* error = nullptr;
  int rc = sqlite3_exec(handle_, ansi.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? platform::Cp1250ToUtf8(error) : EngineMessage(handle_, rc);
    sqlite3_free(error);
    throw DatabaseError(message, rc);
  }
}

void TDISQLite3Database::ChangePassword(const std::string& newKey) {
  if (!handle_) throw DatabaseError("Database not open", SQLITE_MISUSE);
  if (newKey == key_) return;
  if (depth_ > 0 || !sqlite3_get_autocommit(handle_)) {
    throw DatabaseError("Cannot change the key inside a transaction", SQLITE_MISUSE);
  }
  if (!key_.empty() && !newKey.empty()) {
    // Between two keys the engine re-encrypts the file in place.
    int rc = sqlite3_rekey(handle_, newKey.data(), static_cast<int>(newKey.size()));
    if (rc != SQLITE_OK) throw DatabaseError(EngineMessage(handle_, rc), rc);
    Wipe(key_);
    key_ = newKey;
    return;
  }
  // This engine's re-key does nothing on a plain file and refuses an empty
  // key, so the content moves into a fresh file with the wanted key.
  ReplaceThroughExport(newKey);
}

void TDISQLite3Database::ReplaceThroughExport(const std::string& newKey) {
  // The fresh database is a replacement of the file: a new, empty file of
  // its own name beside it (an empty file is an empty database; the
  // connection was opened without the create flag, so ATTACH would not make
  // the file itself), renamed over the old one only when the copy is whole.
  std::error_code fileError;
  platform::ReplacementFile fresh;
  if (!fresh.Begin(platform::PathFromText(fileName_), 0600, fileError)) {
    throw DatabaseError("Cannot create the new file of " + fileName_ + ": " + fileError.message(),
                        SQLITE_CANTOPEN);
  }
  const std::string freshName = platform::PathText(fresh.TemporaryPath());

  bool attached = false;
  try {
    sqlite3_stmt* attach = nullptr;
    int rc = sqlite3_prepare_v2(handle_, "ATTACH DATABASE ?1 AS kestrova_rekey KEY ?2;", -1,
                                &attach, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(attach, 1, freshName.c_str(), static_cast<int>(freshName.size()),
                        SQLITE_TRANSIENT);
      sqlite3_bind_text(attach, 2, newKey.data(), static_cast<int>(newKey.size()),
                        SQLITE_TRANSIENT);
      rc = sqlite3_step(attach);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    std::string message = rc == SQLITE_OK ? "" : EngineMessage(handle_, rc);
    sqlite3_finalize(attach);
    if (rc != SQLITE_OK) throw DatabaseError(message, rc);
    attached = true;

    // No other connection writes while the content is copied.
    Execute("BEGIN IMMEDIATE TRANSACTION;");
    Execute(std::string("SELECT sqlcipher_export('") + kExportSchema + "');");
    sqlite3_stmt* version = nullptr;
    int userVersion = 0;
    if (sqlite3_prepare_v2(handle_, "PRAGMA main.user_version;", -1, &version, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(version) == SQLITE_ROW) {
      userVersion = sqlite3_column_int(version, 0);
    }
    sqlite3_finalize(version);
    Execute(std::string("PRAGMA ") + kExportSchema +
            ".user_version = " + std::to_string(userVersion) + ";");
    Execute("COMMIT TRANSACTION;");
    Execute(std::string("DETACH DATABASE ") + kExportSchema + ";");
    attached = false;
  } catch (const std::exception&) {
    if (!sqlite3_get_autocommit(handle_))
      sqlite3_exec(handle_, "ROLLBACK;", nullptr, nullptr, nullptr);
    if (attached) {
      sqlite3_exec(handle_, "DETACH DATABASE kestrova_rekey;", nullptr, nullptr, nullptr);
    }
    platform::RemoveFile(platform::PathFromText(freshName + "-journal"));
    fresh.Discard();
    throw;
  }

  Close();
  if (!fresh.Commit(fileError)) {
    OpenWithFlags(SQLITE_OPEN_READWRITE);
    throw DatabaseError("Cannot replace " + fileName_ + ": " + fileError.message(), SQLITE_IOERR);
  }
  Wipe(key_);
  key_ = newKey;
  OpenWithFlags(SQLITE_OPEN_READWRITE);
}

void TDISQLite3Database::StartTransaction() {
  // A transaction left open by a failed commit is joined rather than begun
  // again, which the engine would refuse.
  if (depth_ == 0 && (!handle_ || sqlite3_get_autocommit(handle_))) {
    Execute("BEGIN DEFERRED TRANSACTION;");
  }
  ++depth_;
}

void TDISQLite3Database::Commit() {
  if (depth_ == 0) return;
  if (--depth_ == 0) Execute("COMMIT TRANSACTION;");
}

void TDISQLite3Database::Rollback() {
  depth_ = 0;
  if (!handle_ || sqlite3_get_autocommit(handle_)) return;
  // A statement still being stepped keeps the engine from rolling back.
  FinalizeKeptStatements();
  Execute("ROLLBACK TRANSACTION;");
}

void TDISQLite3Database::SetBusyTimeout(int milliseconds) {
  busyTimeout_ = milliseconds;
  if (handle_) sqlite3_busy_timeout(handle_, milliseconds);
}

std::string TDISQLite3Database::LastError() const {
  return handle_ ? platform::Cp1250ToUtf8(sqlite3_errmsg(handle_)) : std::string();
}

}  // namespace kestrova::db
