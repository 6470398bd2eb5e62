#include "net/index_downloads.h"

#include <charconv>
#include <exception>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/ticks.h"
#include "db/commit_on_exit.h"
#include "db/query_table.h"
#include "db/statements.h"
#include "net/reply_digest.h"
#include "net/reply_rows.h"
#include "net/requests.h"
#include "platform/facilities.h"
#include "platform/system_clock.h"
#include "platform/text_encoding.h"

namespace kestrova::net {
namespace {

// The text requests report no transfer progress: the bar follows the
// archive downloads alone.
DownloaderRequests TextRequests(TPobieracz& worker) {
  DownloaderRequests requests = worker.Requests();
  // Cleared in the local copy only, so requests made elsewhere from worker.Requests() keep their
  // progress handlers.
  requests.progress = {};
  return requests;
}

std::string Elapsed(uint32_t start) { return std::to_string(base::Ticks() - start) + "ms"; }

const std::string& InsertIndexSql() {
  // Built once, on first use. Placeholders count from 1 in the order of kIndexColumns: columns A
  // and B would give "(A, B) Values (?1, ?2)". A row's fields must therefore come in that same
  // order.
  static const std::string sql = [] {
    std::string columns, values;
    for (std::size_t i = 0; i < kIndexFields; ++i) {
      columns += std::string(i ? ", " : "") + kIndexColumns[i];
      values += std::string(i ? ", " : "") + "?" + std::to_string(i + 1);
    }
    return "Insert Into Indeks (" + columns + ") Values (" + values + ")";
  }();
  return sql;
}

// A transaction around reads: begun on construction, ended on leaving.
class ReadTransaction {
 public:
  explicit ReadTransaction(db::TDISQLite3Database& db) : db_(db) {
    try {
      db_.StartTransaction();
      // Set only after StartTransaction has returned, so the destructor never commits a
      // transaction this object did not open.
      begun_ = true;
    } catch (...) {
      // The reads then run one by one, as without it.
    }
  }
  ~ReadTransaction() {
    // Destructors are noexcept by default: an exception from Commit that left this one would end
    // the program.
    try {
      if (begun_) db_.Commit();
    } catch (...) {
      // Nothing was written: a failed end of reading loses nothing.
    }
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  db::TDISQLite3Database& db_;
  bool begun_ = false;
};

// The part of an index reply from CUT on (a row end; 0: the whole reply)
// split into rows on a thread of its own, from construction until Take.
class SplitAside {
 public:
  SplitAside(std::string_view reply, std::size_t cut)
      : thread_([this, reply, cut] {
          try {
            parsed_ = cut == 0 ? ParseIndexReply(reply, rows_)
                               : SplitReplyRowsAfterRowEnd(reply.substr(cut), rows_, true);
          } catch (...) {
            failure_ = std::current_exception();
          }
        }) {}
  ~SplitAside() {
    if (thread_.joinable()) thread_.join();
  }
  SplitAside(const SplitAside&) = delete;
  SplitAside& operator=(const SplitAside&) = delete;

  /// Whether a row of the part ended with a field, its rows moved into
  /// ROWS; what the splitting raised passes on.
  bool Take(ReplyRows& rows) {
    thread_.join();
    if (failure_) std::rethrow_exception(failure_);
    rows = std::move(rows_);
    return parsed_;
  }

 private:
  ReplyRows rows_;
  bool parsed_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

// The rows of an index reply (ParseIndexReply's answer) while its digest is
// checked (SprawdzMD5's answer, DIGEST_OK): the part after a row end about
// three eighths in is split on a second thread while this one checks the
// digest and then splits the part before, which takes about as long. ROWS
// stay empty when the digest fails.
bool ParseWhileChecking(std::string_view kept, ReplyRows& rows, logs::WorkerLog& log,
                        bool& digestOk, DateListAhead* dateList) {
  const std::size_t cut = RowEndNear(kept, kept.size() * 3 / 8);
  std::optional<SplitAside> aside;
  try {
    aside.emplace(kept, cut);
  } catch (const std::system_error&) {
    // No thread to be had: all of it here once the digest is checked.
  }
  digestOk = SprawdzMD5(kept, 7, &log);
  if (digestOk && dateList != nullptr) dateList->Start();
  if (!aside) return digestOk && ParseIndexReply(kept, rows);
  bool parsed = false;
  if (digestOk && cut > 0) parsed = ParseIndexReply(kept.substr(0, cut), rows);
  ReplyRows after;
  parsed = aside->Take(after) || parsed;
  if (!digestOk) {
    rows.clear();
    return false;
  }
  if (cut == 0) {
    rows = std::move(after);
  } else {
    rows.reserve(rows.size() + after.size());
    std::move(after.begin(), after.end(), std::back_inserter(rows));
  }
  return parsed;
}

// The ListaPlikowGrupy line of an index row: PLK, DO, ZIP, OD, G7.
std::string GroupFileListLine(const std::vector<std::string>& row) {
  return row[2] + ";" + row[7] + ";" + row[5] + ";" + row[6] + ";" + row[14] + ";";
}

// Step 8 of PobierzIdxFull: the rows after the digest line, in one
// transaction; FILELIST, when given, gains a line for each row written.
void WriteIndexRows(TPobieracz& worker, std::vector<std::string>* fileList) {
  db::TDISQLite3Database& db = worker.Db();
  db::CommitOnExit transaction(db);
  worker.Log().Detail("PobierzIdxFull - Przepisałem do tablicy");
  for (const std::vector<std::string>* row : StorableIndexRows(worker.IndexRows())) {
    if (fileList != nullptr) fileList->push_back(GroupFileListLine(*row));
    db::SqlParams params(row->begin(), row->begin() + kIndexFields);
    db::downloader::WykonajSQL(db, InsertIndexSql(), params);
  }
}

void DeleteIndexRows(TPobieracz& worker, const std::string& group) {
  db::downloader::WykonajSQL(worker.Db(), "Delete From Indeks Where GRP=?1", {group});
}

// Step 8 of PobierzIdxFull once the group's rows are gone: the parsed rows
// written and the group reloaded.
void AddIndexRows(TPobieracz& worker, const std::string& group, bool rowsParsed,
                  std::vector<std::string>* fileList) {
  if (!rowsParsed) return;
  try {
    WriteIndexRows(worker, fileList);
  } catch (const std::exception& e) {
    worker.Log().Failure(std::string("EXCEPT Line 2456: ") + e.what());
  }
  Wczytja_Caly_Indeks_GRP(worker, group);
  worker.Log().Detail("PobierzIdxFull - Dopisałem do bazy");
}

}  // namespace

int32_t NumberOrZero(const std::string& text) {
  int32_t value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // std::from_chars accepts a minus but no plus, so a leading plus is stepped over.
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must be a number that fits 32 bits: "+12" gives 12 and "-3" gives -3, while
  // "12a", " 12", an empty text and 3000000000 give 0.
  if (ec != std::errc() || ptr != end || begin == end) return 0;
  return value;
}

std::vector<const std::vector<std::string>*> StorableIndexRows(const ReplyRows& rows) {
  // The pointers lead into ROWS and are good only until it is cleared or refilled.
  std::vector<const std::vector<std::string>*> storable;
  // Row 0 is the digest line. Rows with too few fields are dropped, which lets callers index the
  // fields without checking.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    if (rows[r].size() >= kIndexFields) storable.push_back(&rows[r]);
  }
  return storable;
}

void WriteReceivedIndex(TPobieracz& worker, const std::string& group,
                        const ReceivedIndex& received) {
  try {
    // If the delete raises, the insert is skipped, so old and new rows do not end up side by side.
    // LISTA is null below because the deferred download has already filled the caller's list.
    DeleteIndexRows(worker, group);
    AddIndexRows(worker, group, received.rowsParsed, nullptr);
  } catch (const std::exception& e) {
    worker.Log().Failure(std::string("EXCEPT Line 2456: ") + e.what());
  }
}

bool PobierzIdxFull(TPobieracz& worker, const std::string& group,
                    std::vector<std::string>& fileList, ReceivedIndex* deferred) {
  logs::WorkerLog& log = worker.Log();
  log.Section("<P>PobierzIdxFull");
  const uint32_t start = base::Ticks();
  bool result = false;
  try {
    ReplyRows& rows = worker.IndexRows();
    rows.clear();
    MultipartForm form;
    form.Add("GRP", group).Add("c", "c");
    std::string reply;
    WyslijFormularz(worker.Settings().connection.host, kIndexPath, form, true, reply,
                    TextRequests(worker), kIndexBound);
    const std::string_view kept = KeptReply(reply);
    if (log.DetailedLog())
      log.Detail("PobierzIdxFull - Odebrano\r*****************\r" + std::string(kept));
    // The updater's reply is split into rows while its digest is checked.
    bool digestOk = false;
    const bool rowsParsed = deferred != nullptr
                                ? ParseWhileChecking(kept, rows, log, digestOk, deferred->dateList)
                                : false;
    if (deferred == nullptr) digestOk = SprawdzMD5(kept, 7, &log);
    if (digestOk) {
      log.Detail("PobierzIdxFull - MD5 OK");
      if (deferred != nullptr) {
        result = true;
        deferred->rowsParsed = rowsParsed;
        if (deferred->rowsParsed) {
          for (const std::vector<std::string>* row : StorableIndexRows(rows))
            fileList.push_back(GroupFileListLine(*row));
        }
      } else {
        DeleteIndexRows(worker, group);
        result = true;
        AddIndexRows(worker, group, ParseIndexReply(kept, rows), &fileList);
      }
    }
  } catch (const std::exception& e) {
    log.Failure(std::string("EXCEPT Line 2456: ") + e.what());
  }
  log.Section("</P>PobierzIdxFull " + Elapsed(start));
  return result;
}

void Wczytja_Caly_Indeks_GRP(TPobieracz& worker, const std::string& group,
                             const std::vector<IndexFundRow>* rows) {
  logs::WorkerLog& log = worker.Log();
  log.Section("<P>Wczytja_Caly_Indeks_GRP");
  const uint32_t start = base::Ticks();
  try {
    // Stays -1 when the group is not among GroupNames, the same value blanked entries carry.
    int32_t position = -1;
    const auto& names = worker.GroupNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == group) {
        position = static_cast<int32_t>(i);
        break;
      }
    }
    std::vector<FundEntry>& funds = worker.AllFunds();
    for (FundEntry& entry : funds) {
      if (entry.GrpIdx != position) continue;
      // Old entries are blanked, not erased, so the others keep their positions. Reloading 3 rows
      // in a list of 10 gives 13 entries, 3 of them blank.
      entry.Lp = -1;
      entry.PLK.clear();
      entry.GrpIdx = -1;
    }
    // One read transaction for the rows and their parents' lookups, so the
    // database is locked and checked once rather than once a lookup.
    ReadTransaction reading(worker.Db());
    // An empty optional records a parent that was looked up without result, so it is not queried
    // again: 200 rows with one parent cost one query.
    std::unordered_map<std::string, std::optional<std::pair<std::string, std::string>>> parentDates;
    const auto add = [&](const IndexFundRow& row) {
      FundEntry entry;
      entry.R1 = row.r1;
      entry.Lp = NumberOrZero(row.lp);
      entry.GrpIdx = position;
      entry.PLK = row.plk;
      entry.GRP = row.grp;
      entry.G7 = NumberOrZero(row.g7);
      entry.G2 = row.g2;
      entry.G3 = row.g3;
      entry.R9 = row.r9;
      entry.R10 = row.r10;
      if (!row.g7.empty()) {
        // Many rows name the same parent, and nothing is written while the
        // rows are read: each parent is looked up once.
        auto [known, fresh] = parentDates.try_emplace(row.g7);
        if (fresh) {
          db::TSQLiteTable parent(worker.Db(), "Select R9, R10 From Indeks Where Lp=?1 limit 1",
                                  {row.g7});
          // The parent's values replace the row's own only as a pair; if either is empty, the row
          // keeps its R9 and R10.
          if (parent.RowCount() > 0 && !parent.FieldAsString("R9").empty() &&
              !parent.FieldAsString("R10").empty()) {
            known->second = {parent.FieldAsString("R9"), parent.FieldAsString("R10")};
          }
        }
        if (known->second) {
          entry.R9 = known->second->first;
          entry.R10 = known->second->second;
        }
      }
      funds.push_back(std::move(entry));
    };
    if (rows != nullptr) {
      // Rows handed in save the query for the group's rows; the parent look-ups still read Indeks.
      for (const IndexFundRow& row : *rows) add(row);
    } else {
      db::TSQLiteTable table(
          worker.Db(), "Select Lp, PLK, GRP, G2, G3, G7, R1, R9, R10 From Indeks Where GRP=?1",
          {group});
      for (; !table.Eof(); table.Next()) {
        // The values are matched by position, so their order has to follow IndexFundRow.
        add({table.FieldAsString("Lp"), table.FieldAsString("PLK"), table.FieldAsString("GRP"),
             table.FieldAsString("G2"), table.FieldAsString("G3"), table.FieldAsString("G7"),
             table.FieldAsString("R1"), table.FieldAsString("R9"), table.FieldAsString("R10")});
      }
    }
  } catch (const std::exception& e) {
    log.Failure(std::string("EXCEPT Line 2349: ") + e.what());
  }
  log.Section("</P>Wczytja_Caly_Indeks GRP" + Elapsed(start));
}

namespace {

MultipartForm DateListForm(const std::string& file, const std::string& group) {
  MultipartForm form;
  form.Add("KAT", group).Add("FL", file).Add("c", "c");
  return form;
}

}  // namespace

DateListAhead::DateListAhead(TPobieracz& worker, std::string file, std::string group)
    : worker_(worker), file_(std::move(file)), group_(std::move(group)) {}

DateListAhead::~DateListAhead() {
  if (thread_.joinable()) thread_.join();
}

void DateListAhead::Start() {
  if (started_) return;
  // The request's failure line is written by PobierzDAT, in its place in the log.
  DownloaderRequests requests = TextRequests(worker_);
  requests.log = nullptr;
  const std::string host = worker_.Settings().connection.host;
  try {
    thread_ = std::thread([this, requests, host] {
      try {
        WyslijFormularz(host, kDateListPath, DateListForm(file_, group_), false, reply_, requests,
                        kDateListBound, &failure_);
      } catch (...) {
        raised_ = std::current_exception();  // raised again where PobierzDAT asks
      }
    });
    started_ = true;
  } catch (const std::system_error&) {
    // No thread to be had: PobierzDAT sends the request itself.
  }
}

bool DateListAhead::Take(std::string& reply, std::string& failure) {
  if (!started_) return false;
  if (thread_.joinable()) thread_.join();
  if (raised_) std::rethrow_exception(raised_);
  reply = std::move(reply_);
  failure = std::move(failure_);
  return true;
}

std::string PobierzDAT(TPobieracz& worker, const std::string& file, const std::string& group,
                       DateListAhead* ahead) {
  logs::WorkerLog& log = worker.Log();
  log.Section("<P>PobierzDAT");
  const uint32_t start = base::Ticks();
  std::string result = "ERR";
  try {
    std::string reply, failure;
    if (ahead != nullptr && ahead->Take(reply, failure)) {
      if (!failure.empty()) log.Failure("EXCEPT Line 1012: " + failure);
    } else {
      WyslijFormularz(worker.Settings().connection.host, kDateListPath, DateListForm(file, group),
                      false, reply, TextRequests(worker), kDateListBound);
    }
    log.Detail("PobierzDAT - Pobrałem : + KAT");
    // The digest is over the code page's bytes.
    const std::string kept = platform::Utf8ToCp1250(KeptReply(reply));
    if (SprawdzMD5(kept, 5, &log)) {
      log.Detail("PobierzDAT - CRC OK : + KAT");
      const std::size_t cr = kept.find('\r');
      result = platform::Cp1250ToUtf8(cr == std::string::npos ? kept : kept.substr(cr + 1));
    }
  } catch (const std::exception&) {
    result = "ERR";
  }
  log.Section("</P>PobierzDAT " + Elapsed(start));
  return result;
}

}  // namespace kestrova::net
