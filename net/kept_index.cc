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
    static constexpr const char* kColumns[kIndexFields] = {
        "Lp", "GRP", "PLK", "FN", "TCK", "ZIP", "OD", "DO", "G1", "G2",
        "G3", "G4",  "G5",  "G6", "G7",  "LA",  "WK", "DWK", "CZ", "DCZ",
        "R1", "R2",  "R3",  "R4", "R5",  "R6",  "R7", "R8",  "R9", "R10"};
    std::string text = "Select ";
    for (std::size_t c = 0; c < kIndexFields; ++c) {
      text += std::string(c ? "||" : "") + "coalesce(" + kColumns[c] + ",'')||';'";
    }
    return text + " As RowText From Indeks Where GRP=?1 Order By NRId";
  }();
  return sql;
}

std::string RowText(const Row& row) {
  std::string text;
  for (const std::string& field : row) text += field + ";";
  return text;
}

void Put(Row& row, const IndexSummary& summary) {
  row[kR7] = summary.r7;
  row[kR8] = summary.r8;
  row[kR9] = summary.r9;
  row[kR10] = summary.r10;
}

// True when an instrument numbered NUMBER has a row in Indeks once the
// group's rows are EXPECTED: among them, or in another group.
bool HasRow(TPobieracz& worker, const std::string& group,
            const std::unordered_map<std::string, std::vector<std::size_t>>& byLp,
            const std::string& number) {
  if (byLp.contains(number)) return true;
  return !db::TSQLiteTable(worker.Db(),
                           "Select Lp From Indeks Where Lp = ?1 And Lp Like ?1 And GRP <> ?2 Limit 1",
                           {number, group})
              .Eof();
}

// The group's rows as writing the received index and ZapiszIndexNew leave
// them; the summaries go in the order ZapiszIndexNew writes them.
std::vector<Row> ExpectedRows(TPobieracz& worker, const std::string& group,
                              const db::ArchiveIndex& image) {
  std::vector<Row> rows;
  for (const Row* received : StorableIndexRows()) {
    rows.emplace_back(received->begin(), received->begin() + kIndexFields);
  }
  std::unordered_map<std::string, std::vector<std::size_t>> byLp, byG7;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    byLp[rows[i][kLp]].push_back(i);
    if (!rows[i][kG7].empty()) byG7[rows[i][kG7]].push_back(i);
  }
  const int decimals = LastValueDecimals(worker.Db(), group);
  for (uint32_t k = 0; k < db::kIndexEntryCount; ++k) {
    const db::ArchiveIndexEntry entry = image.Entry(k);
    if (entry.number <= 0) break;
    const IndexSummary summary = SummaryOf(entry, decimals);
    const std::string number = std::to_string(entry.number);
    if (auto own = byLp.find(number); own != byLp.end()) {
      for (std::size_t i : own->second) Put(rows[i], summary);
    }
    auto linked = byG7.find(number);
    if (linked != byG7.end() && HasRow(worker, group, byLp, number)) {
      for (std::size_t i : linked->second) Put(rows[i], summary);
    }
  }
  return rows;
}

}  // namespace

bool IndexRowsCurrent(TPobieracz& worker, const std::string& group, const db::ArchiveIndex& image) {
  try {
    const std::vector<Row> expected = ExpectedRows(worker, group, image);
    db::TSQLiteTable stored(worker.Db(), StoredRowsSql(), {group});
    if (stored.Incomplete() || stored.RowCount() != expected.size()) return false;
    for (const Row& row : expected) {
      if (stored.FieldAsStringAt(0) != RowText(row)) return false;
      stored.Next();
    }
    return true;
  } catch (const std::exception&) {
    return false;  // written again, as when the rows differ
  }
}

}  // namespace kestrova::net
