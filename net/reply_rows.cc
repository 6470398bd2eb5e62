#include "net/reply_rows.h"

#include "platform/text_encoding.h"

namespace kestrova::net {

bool SplitReplyRows(std::string_view reply, ReplyRows& rows, bool toAnsi) {
  rows.assign(1, std::vector<std::string>(1));
  size_t row = 0;
  size_t fieldCount = 0;
  std::string current;
  bool result = false;
  bool newRowDue = false;
  for (size_t i = 0; i < reply.size(); ++i) {
    char c = reply[i];
    if (newRowDue) {
      rows.resize(row + 1);
      rows[row].reserve(rows[row - 1].size());  // as a rule every row has as many fields
      newRowDue = false;
    }
    if (c == ';') {
      ++fieldCount;
      rows[row].resize(fieldCount);
      rows[row][fieldCount - 1] = toAnsi ? platform::ThroughCp1250(current) : current;
      current.clear();
    } else if (c == '\r') {
      if (i > 0 && reply[i - 1] == '\n') {
        if (fieldCount > 0) result = true;
        fieldCount = 0;
        ++row;
        current.clear();
        newRowDue = true;
      }
    } else if (c != '\n') {
      // The run of plain characters up to the next one that means something.
      std::size_t end = i + 1;
      while (end < reply.size() && reply[end] != ';' && reply[end] != '\r' && reply[end] != '\n')
        ++end;
      current.append(reply.data() + i, end - i);
      i = end - 1;
    }
  }
  return result;
}

bool ParseGroupList(std::string_view reply, ReplyRows& rows) {
  return SplitReplyRows(reply, rows, false);
}

bool ParseIndexReply(std::string_view reply, ReplyRows& rows) {
  return SplitReplyRows(reply, rows, true);
}

}  // namespace kestrova::net
