/*
 * Turns the rows the worker fills and the outcomes recorded so far into display lines with a
 * Polish status text. Rows and outcomes are matched by position, so both must follow the order of
 * the names given to Begin. Lines works every state out afresh from the two lists and the shared
 * progress fields; nothing but the inputs is stored.
 */
#include "tools/aktualizator/group_board.h"

#include <cstdio>

#include "net/server_contradiction.h"
#include "net/update_rule.h"

namespace kestrova::aktualizator {

void GroupBoard::Begin(const std::vector<std::string>& names) {
  rows.clear();
  for (const std::string& name : names) AddRow(name, "Oczekuję...");
  outcomes_.clear();
  progressMax = 0;
  progressPosition = 0;
  ++outcomeChanges_;
}

void GroupBoard::SetOutcomes(const std::vector<std::string>& outcomes) {
  // UpdateRound::Poll hands over the whole list at each look, so an equal list must not move the
  // counter, or a view would repaint for nothing.
  if (outcomes == outcomes_) return;
  outcomes_ = outcomes;
  ++outcomeChanges_;
}

void GroupBoard::SetProgressMax(int32_t maximum) {
  MemoryDownloadProgress::SetProgressMax(maximum);
  progressPosition = 0;  // a new reply begins
}

std::vector<GroupLine> GroupBoard::Lines() const {
  std::vector<GroupLine> lines;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const net::DownloadRow& row = rows[i];
    GroupLine line;
    line.name = row.caption;
    // A recorded outcome outranks the row's status and icon. With two outcomes and four rows, rows
    // 0 and 1 are judged by outcome, row 2 is the group at work, and row 3 stays Waiting unless
    // its own status or icon says more.
    if (i < outcomes_.size()) {
      line.outcome = outcomes_[i];
      if (line.outcome == net::kOutcomeUnchanged) {
        line.state = GroupState::UpToDate;
      } else if (line.outcome == net::kOutcomeInconsistent) {
        line.state = GroupState::Inconsistent;
      } else {
        line.state = net::IsGoodOutcome(line.outcome) ? GroupState::Done : GroupState::Failed;
      }
    } else if (row.status == "Pobieram...") {
      line.state = GroupState::Downloading;
      line.received = progressPosition;
      line.total = progressMax;
    } else if (row.status == "Dekompresja...") {
      line.state = GroupState::Unpacking;
    } else if (row.icon == net::kIconFailed) {
      line.state = GroupState::Failed;
    } else if (i == outcomes_.size()) {
      line.state = GroupState::Checking;  // the group the loop is at
    }
    lines.push_back(line);
  }
  return lines;
}

std::string BytesText(int64_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
  } else if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f kB", bytes / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
  }
  std::string out = text;
  // Polish writes a decimal comma: 1536 bytes become "1.5 kB" above and "1,5 kB" here.
  for (char& c : out) {
    if (c == '.') c = ',';
  }
  return out;
}

std::string StatusText(const GroupLine& line) {
  switch (line.state) {
    case GroupState::Waiting:
      return "oczekuje";
    case GroupState::Checking:
      return "sprawdzam indeks i daty";
    case GroupState::Downloading:
      return line.total > 0
                 ? "pobieram: " + BytesText(line.received) + " z " + BytesText(line.total)
                 : "pobieram: " + BytesText(line.received);
    case GroupState::Unpacking:
      return "rozpakowuję";
    case GroupState::UpToDate:
      return "aktualne, bez pobierania";
    case GroupState::Inconsistent:
      return "dane serwera niespójne, bez pobierania";
    case GroupState::Done:
      return "pobrane i przebudowane";
    case GroupState::Failed:
      return line.outcome.empty() ? "błąd" : "błąd: " + line.outcome;
  }
  return {};
}

}  // namespace kestrova::aktualizator
