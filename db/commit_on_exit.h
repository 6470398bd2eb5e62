// A transaction that commits whatever way its scope is left: at its end, at
// an early return and when an error is raised inside it.
//
// This is deliberate, not a missing rollback. The bulk writes of the setup
// (the group list, the program files' list, the index rows, the groups
// ticked in the wizard) store rows that are each whole and true on their
// own; one transaction only spares a disk flush per row. When row N fails,
// rows 1..N-1 are still what the server sent, and the product keeps every
// row it got before the failure: the next round goes on from there instead
// of fetching them all again. A rollback would throw that work away.
//
// An error of the final commit is raised when the scope ends normally (or by
// an early return); while an error is already on its way out, the commit is
// made and its own failure dropped, so that the first error is the one
// the caller sees.
#pragma once

#include <exception>

#include "db/sqlite_connection.h"

namespace kestrova::db {

class CommitOnExit {
 public:
  /// Starts (or joins) a transaction of DB; raises as StartTransaction does.
  explicit CommitOnExit(TDISQLite3Database& db);
  /// Commits. Raises the commit's error only when no other error is leaving
  /// the scope.
  ~CommitOnExit() noexcept(false);
  CommitOnExit(const CommitOnExit&) = delete;
  CommitOnExit& operator=(const CommitOnExit&) = delete;

 private:
  TDISQLite3Database& db_;
  int errorsInFlight_ = std::uncaught_exceptions();
};

}  // namespace kestrova::db
