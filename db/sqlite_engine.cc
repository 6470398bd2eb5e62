#include "db/sqlite_engine.h"

#include <sqlite3.h>

#include <mutex>
#include <string>

#include "platform/run_incidents.h"

namespace kestrova::db {
namespace {

struct EngineState {
  bool ready = false;
  std::string error;
};

void NoteEngineFailure(void*, int code, const char* message) {
  if ((code & 0xff) == SQLITE_FULL) {
    platform::ReportIncident(platform::Incident::DiskFull,
                             std::string("baza danych: ") + (message ? message : ""));
  }
}

const EngineState& StartEngine() {
  static EngineState state;
  static std::once_flag once;
  std::call_once(once, [] {
    // 0 means the library has no mutexes at all; 1 is serialised, 2 multi-thread.
    // A build without mutexes cannot be switched to serialised at run time.
    if (sqlite3_threadsafe() == 0) {
      state.error = "SQLite built without thread safety";
      return;
    }
    // Before the first initialisation the mode can be chosen; afterwards the
    // call answers SQLITE_MISUSE and the mode already chosen stays, which is
    // why every connection also asks for full mutexing when it opens.
    int rc = sqlite3_config(SQLITE_CONFIG_SERIALIZED);
    if (rc != SQLITE_OK && rc != SQLITE_MISUSE) {
      state.error = sqlite3_errstr(rc);
      return;
    }
    // The engine names every failure it meets here, also those a swallowed
    // statement hides: a full disk is the run's concern.
    sqlite3_config(SQLITE_CONFIG_LOG, &NoteEngineFailure, nullptr);
    rc = sqlite3_initialize();
    if (rc != SQLITE_OK) {
      state.error = sqlite3_errstr(rc);
      return;
    }
    state.ready = true;
  });
  return state;
}

}  // namespace

bool EnsureSerialisedEngine(std::string* error) {
  const EngineState& state = StartEngine();
  if (!state.ready && error) *error = state.error;
  return state.ready;
}

std::string EngineVersion() { return sqlite3_libversion(); }

}  // namespace kestrova::db
