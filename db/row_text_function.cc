#include "db/row_text_function.h"

#include <charconv>
#include <string>

namespace kestrova::db {
namespace {

void RowText(sqlite3_context* context, int count, sqlite3_value** values) {
  // One buffer per connection, kept between rows: a row's text is built
  // without allocating, and SQLite copies the result. The connection runs
  // one statement at a time (its own mutex), so the buffer is never shared.
  std::string& text = *static_cast<std::string*>(sqlite3_user_data(context));
  text.clear();
  for (int i = 0; i < count; ++i) {
    sqlite3_value* value = values[i];
    switch (sqlite3_value_type(value)) {
      case SQLITE_NULL:
        break;
      case SQLITE_INTEGER: {
        // The digits SQLite renders ("%lld").
        char digits[24];
        const auto [end, ec] =
            std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(value));
        text.append(digits, end);
        break;
      }
      default: {
        const void* bytes = sqlite3_value_blob(value);
        if (bytes)
          text.append(static_cast<const char*>(bytes),
                      static_cast<std::size_t>(sqlite3_value_bytes(value)));
        break;
      }
    }
    text += kRowTextSeparator;
  }
  sqlite3_result_blob(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void DropBuffer(void* buffer) { delete static_cast<std::string*>(buffer); }

}  // namespace

int AddRowTextFunction(sqlite3* handle) {
  // SQLite owns the buffer from here on, also when the call fails, and
  // drops it with the connection.
  return sqlite3_create_function_v2(handle, kRowTextFunction, -1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC, new std::string, &RowText,
                                    nullptr, nullptr, &DropBuffer);
}

}  // namespace kestrova::db
