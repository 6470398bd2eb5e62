/*
 * Puts a backslash before each LIKE wildcard and each backslash: 50%_a becomes 50\%\_a.
 */
#include "db/like_pattern.h"

namespace kestrova::db {

std::string LikeLiteral(const std::string& text) {
  std::string pattern;
  pattern.reserve(text.size());
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

}  // namespace kestrova::db
