#include "net/reply_rows.h"

#include <algorithm>
#include <array>

#include "platform/text_encoding.h"

namespace kestrova::net {
namespace {

// The characters that end a run of plain ones: ";", carriage return, line feed.
constexpr auto kMarks = [] {
  std::array<bool, 256> marks{};
  marks[';'] = marks['\r'] = marks['\n'] = true;
  return marks;
}();

}  // namespace

namespace {

// SplitReplyRows from its start (FRESH), or as it goes on after a row end
// (the rows of what follows it, none before).
bool SplitRows(std::string_view reply, ReplyRows& rows, bool toAnsi, bool fresh) {
  size_t row = 0;
  if (fresh) {
    rows.assign(1, std::vector<std::string>(1));
  } else {
    rows.clear();
  }
  size_t fieldCount = 0;
  // A field's text is, as a rule, one run of the reply between the marks
  // around it: it is taken from the reply itself when it ends. Only a field
  // that a dropped character splits is put together in SPLIT.
  const char* run = nullptr;
  size_t runSize = 0;
  unsigned runBits = 0;  // the run's bytes or'ed: 0x80 set when one is beyond ASCII
  std::string split;
  bool isSplit = false;
  bool result = false;
  bool newRowDue = !fresh;
  auto dropField = [&] {
    run = nullptr;
    runSize = 0;
    runBits = 0;
    isSplit = false;
    split.clear();
  };
  for (size_t i = 0; i < reply.size(); ++i) {
    char c = reply[i];
    if (newRowDue) {
      rows.resize(row + 1);
      // As a rule every row has as many fields.
      if (row > 0) rows[row].reserve(rows[row - 1].size());
      newRowDue = false;
    }
    if (c == ';') {
      const std::string_view text =
          isSplit ? std::string_view(split) : std::string_view(run, runSize);
      std::vector<std::string>& fields = rows[row];
      // The first row's first field is there already.
      std::string& field =
          ++fieldCount <= fields.size() ? fields[fieldCount - 1] : fields.emplace_back();
      if (toAnsi && (isSplit || (runBits & 0x80) != 0)) {
        field = platform::ThroughCp1250(text);
      } else {
        field.assign(text);  // plain ASCII reads the same in the code page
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
      std::size_t end = i;
      unsigned bits = 0;
      for (; end < reply.size(); ++end) {
        const auto b = static_cast<unsigned char>(reply[end]);
        if (kMarks[b]) break;
        bits |= b;
      }
      if (run == nullptr) {
        run = reply.data() + i;
        runSize = end - i;
        runBits = bits;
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

}  // namespace

bool SplitReplyRows(std::string_view reply, ReplyRows& rows, bool toAnsi) {
  return SplitRows(reply, rows, toAnsi, true);
}

std::size_t RowEndNear(std::string_view reply, std::size_t from) {
  for (std::size_t i = std::max<std::size_t>(from, 1); i < reply.size(); ++i) {
    if (reply[i] == '\r' && reply[i - 1] == '\n') return i + 1;
  }
  return 0;
}

bool SplitReplyRowsAfterRowEnd(std::string_view rest, ReplyRows& rows, bool toAnsi) {
  return SplitRows(rest, rows, toAnsi, false);
}

bool ParseGroupList(std::string_view reply, ReplyRows& rows) {
  return SplitReplyRows(reply, rows, false);
}

bool ParseIndexReply(std::string_view reply, ReplyRows& rows) {
  return SplitReplyRows(reply, rows, true);
}

}  // namespace kestrova::net
