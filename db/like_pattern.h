// Matching a name literally with SQL LIKE. The program selects rows of a
// group with LIKE (which ignores the letter case of ASCII letters); a group
// name holding "%" or "_" must still match only itself.
#pragma once

#include <string>

namespace kestrova::db {

/// The clause that follows "column LIKE ?" when the pattern is a LikeLiteral.
inline constexpr const char* kLikeEscapeClause = " ESCAPE '\\'";

/// TEXT as a LIKE pattern that matches TEXT alone: "%", "_" and "\" are
/// preceded by "\".
std::string LikeLiteral(const std::string& text);

}  // namespace kestrova::db
