// The SQLite engine of the whole program: SQLCipher, so that settings.db can
// be opened with a key and re-keyed. Two connections to settings.db are used
// from two threads (the wizard's is also read by the downloader), so the
// engine must run in its serialised threading mode.
#pragma once

#include <string>

namespace kestrova::db {

/// Puts the engine into its serialised threading mode and initialises it,
/// once per process. False, with the reason in ERROR when given, when the
/// library was built without thread safety or cannot be initialised.
/// Every connection also opens with full mutexing (SQLITE_OPEN_FULLMUTEX).
bool EnsureSerialisedEngine(std::string* error = nullptr);

/// "3.15.2" style version of the engine in use.
std::string EngineVersion();

}  // namespace kestrova::db
