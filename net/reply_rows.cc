#include "net/reply_rows.h"

#include "platform/text_encoding.h"

namespace kestrova::net {

bool SplitReplyRows(std::string_view reply, ReplyRows& rows, bool toAnsi) {
  rows.assign(1, std::vector<std::string>(1));
  size_t row = 0;
  size_t fieldCount = 0;
  // A field's text is, as a rule, one run of the reply between the marks
  // around it: it is taken from the reply itself when it ends. Only a field
  // that a dropped character splits is put together in SPLIT.
  const char* run = nullptr;
  size_t runSize = 0;
  std::string split;
  bool isSplit = false;
  bool result = false;
  bool newRowDue = false;
  auto dropField = [&] {
    run = nullptr;
    runSize = 0;
    isSplit = false;
    split.clear();
  };
  for (size_t i = 0; i < reply.size(); ++i) {
    char c = reply[i];
    if (newRowDue) {
      rows.resize(row + 1);
      rows[row].reserve(rows[row - 1].size());  // as a rule every row has as many fields
      newRowDue = false;
    }
    if (c == ';') {
      const std::string_view text =
          isSplit ? std::string_view(split) : std::string_view(run, runSize);
      std::string value = toAnsi ? platform::ThroughCp1250(text) : std::string(text);
      std::vector<std::string>& fields = rows[row];
      if (++fieldCount <= fields.size()) {
        fields[fieldCount - 1] = std::move(value);  // the first row's first field
      } else {
        fields.push_back(std::move(value));
      }
      dropField();
    } else if (c == '\r') {
      if (i > 0 && reply[i - 1] == '\n') {
        if (fieldCount > 0) result = true;
        fieldCount = 0;
        ++row;
        dropField();
        newRowDue = true;
      }
    } else if (c != '\n') {
      // The run of plain characters up to the next one that means something.
      std::size_t end = i + 1;
      while (end < reply.size() && reply[end] != ';' && reply[end] != '\r' && reply[end] != '\n')
        ++end;
      if (run == nullptr) {
        run = reply.data() + i;
        runSize = end - i;
      } else {
        if (!isSplit) split.assign(run, runSize);
        isSplit = true;
        split.append(reply.data() + i, end - i);
      }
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
