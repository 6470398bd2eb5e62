// The SQLite engine of the whole program: SQLCipher, so that settings.db can
// be opened with a key and re-keyed. Two connections to settings.db are used
// from two threads (the wizard's is also read by the downloader), so the
// engine must run in its serialised threading mode.
//
// The engine's configuration is the library's own and holds for the whole
// process: it can be chosen only before the engine's first initialisation.
// So it is made once, by each program's main() (and the test programs'
// main), before any connection or thread exists, as a SqliteEngine that main
// keeps; the product's code keeps no record of it. A connection asks only
// whether the engine is usable (EngineUsable), which holds once it is
// initialised and costs nothing afterwards.
#pragma once

#include <string>

namespace kestrova::db {

/// The engine's start-up, made by main() before the first connection: the
/// serialised threading mode, the engine's failure log (a full disk met by
/// any statement is reported to the run's incidents) and the initialisation.
/// A second one in the same process finds the engine started and changes
/// nothing. The engine stays initialised until the process ends: a
/// connection may still close after main's own objects are gone.
class SqliteEngine {
 public:
  SqliteEngine();
  SqliteEngine(const SqliteEngine&) = delete;
  SqliteEngine& operator=(const SqliteEngine&) = delete;

  /// False when the library was built without thread safety or could not
  /// be initialised; Error() says which.
  bool Ready() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  std::string error_;
};

/// True when connections may be opened: the library has its mutexes and the
/// engine is initialised (initialised now, in its default mode, when no
/// SqliteEngine came first). False, with the reason in ERROR when given,
/// otherwise. Any thread; every connection also opens with full mutexing
/// (SQLITE_OPEN_FULLMUTEX).
bool EngineUsable(std::string* error = nullptr);

/// "3.15.2" style version of the engine in use.
std::string EngineVersion();

}  // namespace kestrova::db
