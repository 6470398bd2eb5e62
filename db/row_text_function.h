// An SQL function every connection of the program has: a row's values as
// one text, so a caller comparing whole rows reads one value a row instead
// of one a column (each value read through the connection takes its lock).
#pragma once

#include <sqlite3.h>

namespace kestrova::db {

/// kv_row_text(V1, V2, ...): each value as SQLite renders it as text, in
/// its stored bytes (NULL as empty), each followed by a line feed.
inline constexpr const char* kRowTextFunction = "kv_row_text";

/// The separator that follows each value in kv_row_text.
inline constexpr char kRowTextSeparator = '\n';

/// Adds kv_row_text to the connection HANDLE; an SQLite result code.
int AddRowTextFunction(sqlite3* handle);

}  // namespace kestrova::db
