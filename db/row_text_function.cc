#include "db/row_text_function.h"

#include <charconv>
#include <string>

namespace kestrova::db {
namespace {

void RowText(sqlite3_context* context, int count, sqlite3_value** values) {
  // One buffer per thread, kept between rows: a row's text is built without
  // allocating, and SQLite copies the result.
  thread_local std::string text;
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

}  // namespace

int AddRowTextFunction(sqlite3* handle) {
  return sqlite3_create_function_v2(handle, kRowTextFunction, -1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &RowText, nullptr,
                                    nullptr, nullptr);
}

}  // namespace kestrova::db
