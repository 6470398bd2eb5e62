#include "db/commit_on_exit.h"

namespace kestrova::db {

CommitOnExit::CommitOnExit(TDISQLite3Database& db) : db_(db) { db_.StartTransaction(); }

CommitOnExit::~CommitOnExit() noexcept(false) {
  if (std::uncaught_exceptions() == errorsInFlight_) {
    db_.Commit();
    return;
  }
  try {
    db_.Commit();
  } catch (...) {
    // The error that is leaving the scope is the one to report.
  }
}

}  // namespace kestrova::db
