// One connection to an SQLite database file (SQLCipher), with the fields and
// operations the setup uses: file name, key, open, create, close, execute,
// change key, nested transactions and the busy timeout.
//
// Text handed to Execute is UTF-8 and reaches SQLite as Windows-1250 bytes;
// the engine's messages come back converted to UTF-8. File names are host
// paths and go to the file system unchanged.
#pragma once

#include <list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrova::db {

/// A failure reported by the engine or by the connection; what() is the
/// engine's message (UTF-8).
class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const std::string& message, int code = 0)
      : std::runtime_error(message), code_(code) {}
  /// The SQLite result code, 0 when the failure is the connection's own.
  int Code() const { return code_; }

 private:
  int code_;
};

/// A database file (or its journal) that would be opened for writing through
/// a symbolic link: the engine would write wherever the link points, so the
/// file is not opened.
class LinkRefused : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

class TDISQLite3Database {
 public:
  /// A closed connection with no file name and an empty key.
  TDISQLite3Database();
  ~TDISQLite3Database();
  TDISQLite3Database(const TDISQLite3Database&) = delete;
  TDISQLite3Database& operator=(const TDISQLite3Database&) = delete;

  /// DatabaseName: the host path of the database file.
  void SetDatabaseName(const std::string& hostPath);
  const std::string& DatabaseName() const { return fileName_; }

  /// Password: the key, empty for a plain file. An open connection takes a
  /// different key at once: it is reopened with it, so that an empty key
  /// really drops the one in use (the engine cannot remove a key from an
  /// open handle).
  void SetPassword(const std::string& key);
  bool HasPassword() const { return !key_.empty(); }

  /// Creates the file (reading, writing, creation) and applies the key when
  /// it is not empty. Does nothing when the connection is open.
  void CreateDatabase();
  /// Connected = true: opens the existing file for reading and writing and
  /// applies the key when it is not empty. Does nothing when already open;
  /// raises DatabaseError when the file cannot be opened, LinkRefused when
  /// the file or its journal is reached through a symbolic link (as
  /// CreateDatabase does).
  void Open();
  /// As Open, but for reading only: nothing done through this connection
  /// can change the file. For the programs that only look at the data.
  void OpenForReading();
  /// Connected = false. Does nothing when closed. An open transaction is
  /// given up by the engine; the depth returns to 0.
  void Close();
  bool Connected() const { return handle_ != nullptr; }

  /// Runs the whole text (every statement in it); raises DatabaseError when
  /// the engine reports an error.
  void Execute(const std::string& sql);

  /// Re-encrypts the open database with NEW_KEY; an empty key makes it a
  /// plain file, and a key on a plain file encrypts it. Between two keys the
  /// engine's re-key does it in place. To or from a plain file the content
  /// is exported into a fresh file beside the database, which then replaces
  /// it in one rename, so a complete database file is on disk at every
  /// moment; the connection is open on the result. Raises DatabaseError and
  /// leaves the file as it was when it cannot be done.
  ///
  /// Another connection to the same file must not write while the key
  /// changes: after the replacement it still sees the old file.
  void ChangePassword(const std::string& newKey);

  /// At depth 0 starts a deferred transaction; the depth grows by 1.
  void StartTransaction();
  /// At depth 1 commits; the depth falls by 1; nothing at depth 0. When the
  /// commit fails the error is raised and the engine's transaction stays
  /// open; the next StartTransaction joins it, so a later commit can still
  /// write what was done.
  void Commit();
  /// Gives up the engine's transaction, whatever the depth: nothing written
  /// in it reaches the file; the depth returns to 0. Raises DatabaseError
  /// when the engine refuses.
  void Rollback();
  int TransactionDepth() const { return depth_; }

  /// The busy timeout in milliseconds, kept for reopening too.
  void SetBusyTimeout(int milliseconds);
  int BusyTimeout() const { return busyTimeout_; }

  /// The SQLite handle, null while closed.
  sqlite3* Handle() const { return handle_; }
  /// The engine's latest message on this connection (UTF-8).
  std::string LastError() const;

  /// Compiled statements kept for reuse, so that a statement run once per
  /// row of a bulk write is compiled only once. The engine recompiles a kept
  /// statement by itself when the schema changes; closing the connection
  /// finalises them all.
  class KeptStatements {
   public:
    /// The compiled first statement of SQL as the caller wrote it (UTF-8),
    /// reset and with its bindings cleared; compiled from its Windows-1250
    /// form when not kept yet, so the same text is converted only once.
    /// Null when it cannot be compiled (*RC then holds the engine's result)
    /// or when the text holds no statement (*RC is SQLITE_OK).
    sqlite3_stmt* Get(const std::string& sql, int* rc);

   private:
    friend class TDISQLite3Database;
    explicit KeptStatements(TDISQLite3Database& db) : db_(db) {}
    TDISQLite3Database& db_;
  };

  /// Exclusive use of the kept statements while the returned lock lives:
  /// the wizard's connection is used from two threads.
  std::pair<std::unique_lock<std::mutex>, KeptStatements> UseKeptStatements();

 private:
  static constexpr std::size_t kKeptStatements = 16;
  void FinalizeKeptStatements();

  void OpenWithFlags(int flags);
  void ReplaceThroughExport(const std::string& newKey);

  std::string fileName_;
  std::string key_;
  sqlite3* handle_ = nullptr;
  int depth_ = 0;
  int busyTimeout_ = 0;
  std::mutex keptMutex_;
  std::list<std::pair<std::string, sqlite3_stmt*>> kept_;  // most recent first
};

}  // namespace kestrova::db
