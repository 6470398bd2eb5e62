#include "net/kept_index.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/query_table.h"
#include "db/row_text_function.h"
#include "net/index_downloads.h"
#include "net/index_save.h"
#include "platform/case_fold.h"
#include "platform/text_encoding.h"

namespace kestrova::net {
namespace {

using Row = std::vector<std::string>;

// The positions of the columns the summaries go to.
constexpr std::size_t kLp = 0, kG7 = 14, kR7 = 26, kR8 = 27, kR9 = 28, kR10 = 29;

// The columns the group's reloading takes, in the order of IndexFundRow.
constexpr std::size_t kFundColumnCount = 9;
constexpr const char* kFundColumns[kFundColumnCount] = {"Lp", "PLK", "GRP", "G2", "G3",
                                                        "G7", "R1",  "R9",  "R10"};

// The group's stored rows: each row's columns, in the order of an index
// row, as one text (kv_row_text), then those of the columns the group's
// reloading takes that are not text (TAKEN_AS_STORED): a text column gives
// the text just compared, so it need not be read out again (every value
// read out is copied by the engine).
std::string StoredRowsSql(const std::vector<std::size_t>& takenAsStored) {
  std::string text = std::string("Select ") + db::kRowTextFunction + "(";
  for (std::size_t c = 0; c < kIndexFields; ++c) {
    text += std::string(c ? ", " : "") + kIndexColumns[c];
  }
  text += ")";
  for (std::size_t k : takenAsStored) text += std::string(", ") + kFundColumns[k];
  return text + " From Indeks Where GRP=?1 Order By NRId";
}

// The positions in kFundColumns of the columns Indeks does not declare as
// text (or declares with no type), which are taken as they are stored.
std::vector<std::size_t> FundColumnsNotText(db::TDISQLite3Database& db) {
  std::vector<std::size_t> notText;
  db::TSQLiteTable columns(db, "PRAGMA table_info(Indeks)");
  for (; !columns.Eof(); columns.Next()) {
    const std::string name = columns.FieldAsString("name");
    for (std::size_t k = 0; k < kFundColumnCount; ++k) {
      const std::string type = columns.FieldAsString("type");
      if (platform::EqualsIgnoreCase(name, kFundColumns[k]) &&
          (type.empty() || db::KindOfDeclaredType(type) != db::ColumnKind::Text)) {
        notText.push_back(k);
      }
    }
  }
  std::sort(notText.begin(), notText.end());
  return notText;
}

// The positions, in an index row, of the columns Wczytja_Caly_Indeks_GRP takes,
// in the order of kFundColumns.
constexpr std::size_t kGRP = 1, kPLK = 2, kG2 = 9, kG3 = 10, kR1 = 20;
constexpr std::size_t kFundFields[kFundColumnCount] = {kLp, kPLK, kGRP, kG2, kG3,
                                                       kG7, kR1,  kR9,  kR10};

// The received rows and, for each, the summary ZapiszIndexNew would write
// into it last (none for a row it would not touch).
struct ExpectedRows {
  std::vector<const Row*> received;
  std::vector<IndexSummary> summaries;
  std::vector<std::size_t> summaryOf;  // a position in SUMMARIES, or kNone
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Column C of row I once written.
  const std::string& Field(std::size_t i, std::size_t c) const {
    if (c >= kR7 && summaryOf[i] != kNone) {
      const IndexSummary& summary = summaries[summaryOf[i]];
      return c == kR7 ? summary.r7 : c == kR8 ? summary.r8 : c == kR9 ? summary.r9 : summary.r10;
    }
    return (*received[i])[c];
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

StoredIndexRows::StoredIndexRows(TPobieracz& worker, const std::string& group) {
  try {
    thread_ = std::thread([this, &worker, group] { Read(worker, group); });
  } catch (const std::system_error&) {
    Read(worker, group);  // no thread to be had: read here and now
  }
}

StoredIndexRows::~StoredIndexRows() {
  if (thread_.joinable()) thread_.join();
}

void StoredIndexRows::Read(TPobieracz& worker, const std::string& group) {
  try {
    asStoredColumns_ = FundColumnsNotText(worker.Db());
    complete_ = db::ReadRowByRow(worker.Db(), StoredRowsSql(asStoredColumns_), {group},
                                 [&](const db::StoredRow& row) {
                                   Row& kept = rows_.emplace_back();
                                   if (row.ColumnCount() != 1 + asStoredColumns_.size())
                                     return;  // then compared as none
                                   kept.joined = row.Bytes(0);
                                   kept.asStored.reserve(asStoredColumns_.size());
                                   for (std::size_t k = 0; k < asStoredColumns_.size(); ++k) {
                                     kept.asStored.push_back(row.FieldAsString(1 + k));
                                   }
                                 });
  } catch (const std::exception&) {
    complete_ = false;  // written again, as when the rows differ
  }
}

bool StoredIndexRows::Wait() {
  if (thread_.joinable()) thread_.join();
  return complete_;
}

bool IndexRowsCurrent(TPobieracz& worker, const std::string& group, const db::ArchiveIndex& image,
                      std::vector<IndexFundRow>* funds, StoredIndexRows* ahead) {
  try {
    std::optional<StoredIndexRows> here;
    StoredIndexRows& stored = ahead != nullptr ? *ahead : here.emplace(worker, group);
    // The stored rows must all have been read, each with its columns.
    if (!stored.Wait()) return false;
    const ExpectedRows expected = Expected(worker, group, image);
    const std::size_t count = expected.received.size();
    const std::vector<StoredIndexRows::Row>& rows = stored.Rows();
    const std::vector<std::size_t>& asStored = stored.AsStoredColumns();
    if (rows.size() != count) return false;
    // Each row's values as SQLite renders them as text (NULL as empty) in
    // one text. A received field never holds the separator (a reply's line
    // feeds are dropped), so the joined texts agree exactly when every
    // value does; a row whose expected values hold one (a summary in a
    // locale that strange) counts as differing and is written again.
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
      if (rows[i].asStored.size() != asStored.size()) return false;
      joined.clear();
      for (std::size_t c = 0; c < kIndexFields; ++c) {
        const std::string& field = expected.Field(i, c);
        if (field.find(db::kRowTextSeparator) != std::string::npos) return false;
        joined += field;
        joined += db::kRowTextSeparator;
      }
      if (!platform::Cp1250ReadsAs(rows[i].joined, joined)) return false;
    }
    if (funds != nullptr) {
      // A text column gives the text its bytes read as, which is the value
      // just compared; any other kind is taken as it is stored.
      std::vector<IndexFundRow> taken;
      taken.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        std::string values[kFundColumnCount];
        for (std::size_t k = 0, read = 0; k < kFundColumnCount; ++k) {
          if (read < asStored.size() && asStored[read] == k) {
            values[k] = rows[i].asStored[read++];
          } else {
            values[k] = expected.Field(i, kFundFields[k]);
          }
        }
        taken.push_back({std::move(values[0]), std::move(values[1]), std::move(values[2]),
                         std::move(values[3]), std::move(values[4]), std::move(values[5]),
                         std::move(values[6]), std::move(values[7]), std::move(values[8])});
      }
      *funds = std::move(taken);
    }
    return true;
  } catch (const std::exception&) {
    return false;  // written again, as when the rows differ
  }
}

}  // namespace kestrova::net
