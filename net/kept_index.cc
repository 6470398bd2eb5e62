#include "net/kept_index.h"

#include <cstddef>
#include <exception>
#include <unordered_map>
#include <vector>

#include "db/query_table.h"
#include "net/index_downloads.h"
#include "net/index_save.h"

namespace kestrova::net {
namespace {

using Row = std::vector<std::string>;

// The positions of the columns the summaries go to.
constexpr std::size_t kLp = 0, kG7 = 14, kR7 = 26, kR8 = 27, kR9 = 28, kR10 = 29;

// Each stored row as one text, its columns in the order of an index row,
// each followed by ";": one value a row to read instead of thirty. No
// field of an index reply holds ";" (it ends a field there), so two rows
// with equal texts have equal columns.
const std::string& StoredRowsSql() {
  static const std::string sql = [] {
    std::string text = "Select ";
    for (std::size_t c = 0; c < kIndexFields; ++c) {
      text += std::string(c ? "||" : "") + "coalesce(" + kIndexColumns[c] + ",'')||';'";
    }
    return text + " As RowText From Indeks Where GRP=?1 Order By NRId";
  }();
  return sql;
}

// The received rows and, for each, the summary ZapiszIndexNew would write
// into it last (none for a row it would not touch).
struct ExpectedRows {
  std::vector<const Row*> received;
  std::vector<IndexSummary> summaries;
  std::vector<std::size_t> summaryOf;  // a position in SUMMARIES, or kNone
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The text of row I as StoredRowsSql gives it once written.
  std::string Text(std::size_t i) const {
    const Row& row = *received[i];
    const IndexSummary* summary = summaryOf[i] == kNone ? nullptr : &summaries[summaryOf[i]];
    std::string text;
    for (std::size_t c = 0; c < kIndexFields; ++c) {
      if (summary != nullptr && c >= kR7) {
        text += c == kR7   ? summary->r7
                : c == kR8 ? summary->r8
                : c == kR9 ? summary->r9
                           : summary->r10;
      } else {
        text += row[c];
      }
      text += ';';
    }
    return text;
  }
};

// True when an instrument numbered NUMBER has a row in Indeks once the
// group's rows are written: among them (BY_LP), or in another group.
bool HasRow(TPobieracz& worker, const std::string& group,
            const std::unordered_map<std::string, std::vector<std::size_t>>& byLp,
            const std::string& number) {
  if (byLp.contains(number)) return true;
  return !db::TSQLiteTable(
              worker.Db(),
              "Select Lp From Indeks Where Lp = ?1 And Lp Like ?1 And GRP <> ?2 Limit 1",
              {number, group})
              .Eof();
}

// The group's rows as writing the received index and ZapiszIndexNew leave
// them; the summaries go in the order ZapiszIndexNew writes them, so a row
// keeps the last one that reaches it.
ExpectedRows Expected(TPobieracz& worker, const std::string& group, const db::ArchiveIndex& image) {
  ExpectedRows rows;
  rows.received = StorableIndexRows(worker.IndexRows());
  rows.summaryOf.assign(rows.received.size(), ExpectedRows::kNone);
  std::unordered_map<std::string, std::vector<std::size_t>> byLp, byG7;
  for (std::size_t i = 0; i < rows.received.size(); ++i) {
    const Row& row = *rows.received[i];
    byLp[row[kLp]].push_back(i);
    if (!row[kG7].empty()) byG7[row[kG7]].push_back(i);
  }
  const int decimals = LastValueDecimals(worker.Db(), group);
  for (uint32_t k = 0; k < db::kIndexEntryCount; ++k) {
    const db::ArchiveIndexEntry entry = image.Entry(k);
    if (entry.number <= 0) break;
    const std::string number = std::to_string(entry.number);
    const auto own = byLp.find(number);
    const auto linked = byG7.find(number);
    const bool linkedReached = linked != byG7.end() && HasRow(worker, group, byLp, number);
    if (own == byLp.end() && !linkedReached) continue;
    rows.summaries.push_back(SummaryOf(entry, decimals));
    const std::size_t at = rows.summaries.size() - 1;
    if (own != byLp.end()) {
      for (std::size_t i : own->second) rows.summaryOf[i] = at;
    }
    if (linkedReached) {
      for (std::size_t i : linked->second) rows.summaryOf[i] = at;
    }
  }
  return rows;
}

}  // namespace

bool IndexRowsCurrent(TPobieracz& worker, const std::string& group, const db::ArchiveIndex& image) {
  try {
    const ExpectedRows expected = Expected(worker, group, image);
    db::TSQLiteTable stored(worker.Db(), StoredRowsSql(), {group});
    if (stored.Incomplete() || stored.RowCount() != expected.received.size()) return false;
    for (std::size_t i = 0; i < expected.received.size(); ++i, stored.Next()) {
      if (stored.FieldAsStringAt(0) != expected.Text(i)) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;  // written again, as when the rows differ
  }
}

}  // namespace kestrova::net
