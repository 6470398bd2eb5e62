// The splitting of a data server reply into rows of fields: ";" ends a
// field, a line feed directly followed by a carriage return ends a row, any
// other carriage return and every line feed are dropped, text after the last
// ";" of a row is dropped, and an unfinished last row is kept without
// counting. ParseGroupList gives the fields as the text came;
// ParseIndexReply gives every field converted to the ANSI
// code page, Windows-1250: a character it lacks becomes "?". Like all text
// inside the program the fields stay UTF-8; the database layer writes them
// to settings.db in Windows-1250.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::net {

using ReplyRows = std::vector<std::vector<std::string>>;

/// Splits REPLY into ROWS (replaced). The first row starts as one empty
/// field; a row after an ended one appears when another character comes.
/// True when at least one row ended with at least one field. With
/// TO_ANSI every field passes through Windows-1250.
bool SplitReplyRows(std::string_view reply, ReplyRows& rows, bool toAnsi);

/// The position just after the first row end ("\n\r") that ends at FROM or
/// later, where a reply may be cut to split its two parts apart; 0 when
/// there is none.
std::size_t RowEndNear(std::string_view reply, std::size_t from);

/// Splits REST, the part of a reply after a row end (a cut at RowEndNear),
/// into the rows SplitReplyRows of the whole reply gives after those of the
/// part before the cut (ROWS replaced; none when REST is empty). True when
/// at least one of them ended with at least one field.
bool SplitReplyRowsAfterRowEnd(std::string_view rest, ReplyRows& rows, bool toAnsi);

/// A group list (or file list) reply split into ROWS, as the text came.
bool ParseGroupList(std::string_view reply, ReplyRows& rows);

/// An instrument index reply split into ROWS, in Windows-1250.
bool ParseIndexReply(std::string_view reply, ReplyRows& rows);

}  // namespace kestrova::net
