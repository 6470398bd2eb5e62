#include "db/sqlite_engine.h"

#include <sqlite3.h>

#include <string>

#include "platform/run_incidents.h"

namespace kestrova::db {
namespace {

constexpr const char* kNoThreadSafety = "SQLite built without thread safety";

void NoteEngineFailure(void*, int code, const char* message) {
  if ((code & 0xff) == SQLITE_FULL) {
    platform::ReportIncident(platform::Incident::DiskFull,
                             std::string("baza danych: ") + (message ? message : ""));
  }
}

}  // namespace

SqliteEngine::SqliteEngine() {
  // 0 means the library has no mutexes at all; 1 is serialised, 2 multi-thread.
  // A build without mutexes cannot be switched to serialised at run time.
  if (sqlite3_threadsafe() == 0) {
    error_ = kNoThreadSafety;
    return;
  }
  // Before the first initialisation the mode can be chosen; afterwards the
  // call answers SQLITE_MISUSE and the mode already chosen stays, which is
  // why every connection also asks for full mutexing when it opens.
  int rc = sqlite3_config(SQLITE_CONFIG_SERIALIZED);
  if (rc != SQLITE_OK && rc != SQLITE_MISUSE) {
    error_ = sqlite3_errstr(rc);
    return;
  }
  // The engine names every failure it meets here, also those a swallowed
  // statement hides: a full disk is the run's concern. The incidents go to
  // the record of the run bound at the time (platform::ScopedRunIncidents).
  sqlite3_config(SQLITE_CONFIG_LOG, &NoteEngineFailure, nullptr);
  rc = sqlite3_initialize();
  if (rc != SQLITE_OK) error_ = sqlite3_errstr(rc);
}

bool EngineUsable(std::string* error) {
  std::string why;
  if (sqlite3_threadsafe() == 0) {
    why = kNoThreadSafety;
  } else if (const int rc = sqlite3_initialize(); rc != SQLITE_OK) {
    why = sqlite3_errstr(rc);
  }
  if (!why.empty() && error) *error = why;
  return why.empty();
}

std::string EngineVersion() { return sqlite3_libversion(); }

}  // namespace kestrova::db
