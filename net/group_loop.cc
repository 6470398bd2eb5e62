#include "net/group_loop.h"

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "base/dates.h"
#include "base/ticks.h"
#include "db/query_table.h"
#include "db/statements.h"
#include "net/archive_merge.h"
#include "net/group_download.h"
#include "net/index_downloads.h"
#include "net/index_save.h"
#include "net/kept_index.h"
#include "net/server_contradiction.h"
#include "net/update_rule.h"
#include "platform/case_fold.h"
#include "platform/facilities.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/system_clock.h"

namespace kestrova::net {
namespace {

// A date text as the 16-bit day number the driver keeps.
uint16_t DayOf(const std::string& text) {
  try {
    return static_cast<uint16_t>(base::TekstNaDate(text));
  } catch (const std::exception&) {
    return 0;  // a day its month lacks: no date
  }
}

std::string DateText(uint16_t day) { return base::DataNaTekst(day); }

// The next ";"-ended field of LINE from FROM on (empty past the last one).
std::string_view NextField(std::string_view line, std::size_t& from) {
  const std::size_t semi = from < line.size() ? line.find(';', from) : std::string_view::npos;
  if (semi == std::string_view::npos) {
    from = std::string_view::npos;
    return {};
  }
  const std::string_view field = line.substr(from, semi - from);
  from = semi + 1;
  return field;
}

// Step 3 of PobierzDaneNew: the date list's lines, each ended by CR and one
// more character; a last line without a CR is ignored.
void ReadDateList(TPobieracz& worker, const std::string& list, GroupUpdateState& state) {
  logs::WorkerLog& log = worker.Log();
  const std::string_view all = list;
  std::size_t from = 0;
  int line = 0;
  for (std::size_t cr; (cr = all.find('\r', from)) != std::string_view::npos;
       from = cr + 2, ++line) {
    const std::string_view text = all.substr(from, cr - from);
    if (line == 0) {
      state.listStart = DayOf(std::string(text));
    } else if (line > 1) {
      if (log.DetailedLog()) log.Detail("Index_Z_Serwera : " + std::string(text));
      const std::size_t dot = text.find('.');
      const int32_t number = NumberOrZero(std::string(text.substr(0, dot)));
      const std::size_t first = text.find(';');
      std::string_view date;
      if (first != std::string_view::npos) {
        const std::size_t second = text.find(';', first + 1);
        date = text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                       : second - first - 1);
      }
      state.records[ZnajdzDane(state, number)].serverDate = DayOf(std::string(date));
    }
    if (cr + 1 >= list.size()) break;
  }
}

// Step 4b: the local first and last dates from the ArchiveIndex on disk.
void ReadLocalDates(TPobieracz& worker, const db::ArchiveIndex& image, GroupUpdateState& state) {
  for (uint32_t k = 0; k < db::kIndexEntryCount; ++k) {
    const db::ArchiveIndexEntry entry = image.Entry(k);
    if (entry.number <= 0) break;
    if (worker.Log().DetailedLog()) worker.Log().Detail(std::to_string(entry.number));
    InstrumentRecord& record = state.records[ZnajdzDane(state, entry.number)];
    record.localFirst = entry.firstDay;
    record.localLast = entry.lastDay;
  }
}

// Steps 2 to 4 of PobierzDaneNew; the outcome.
std::string UpdateGroup(TPobieracz& worker, const std::string& g3, const std::string& name) {
  GroupUpdateState state;
  // The updater writes the index once it knows whether the group's rows
  // are current; the setup writes it at once.
  const bool keepCurrentRows = worker.Settings().onlyWhenChanged;
  // The group's stored rows are read meanwhile, for the comparison; nothing
  // writes the connection until the reading is over.
  std::optional<StoredIndexRows> stored;
  if (keepCurrentRows) stored.emplace(worker, name);
  // The date list is asked for as soon as the index has arrived whole.
  DateListAhead dateList(worker, "0", name);
  ReceivedIndex received;
  received.dateList = &dateList;
  if (!GetZIPIdx(worker, name, state, keepCurrentRows ? &received : nullptr)) {
    return kOutcomeIndexFailed;
  }
  const std::size_t indexed = state.records.size();  // the index's instruments come first
  const std::string list = PobierzDAT(worker, "0", name, &dateList);
  if (list == "ERR") {
    worker.Log().Detail("CRC Error - Pobieranie DAT");
    return kOutcomeDatesFailed;
  }
  ReadDateList(worker, list, state);

  auto image = std::make_unique<db::ArchiveIndex>();
  const bool onDisk = CzytajIndexArchiwum(MergeContextOf(worker), name, *image);
  bool rowsWritten = true;
  if (keepCurrentRows) {
    std::vector<IndexFundRow> kept;  // the rows as compared, not read again
    rowsWritten = !(onDisk && IndexRowsCurrent(worker, name, *image, &kept, &*stored));
    stored->Wait();  // the reading is over before anything is written
    if (rowsWritten) {
      WriteReceivedIndex(worker, name, received);
    } else if (received.rowsParsed) {
      Wczytja_Caly_Indeks_GRP(worker, name, &kept);  // the group's instruments, as after writing
    }
  }
  // What the server said of the group this round, for the updater's note of
  // a server that contradicts itself; made only when a fetch or the note
  // needs it (an unchanged group does not).
  std::optional<std::string> statement;
  const auto said = [&]() -> const std::string& {
    if (!statement) statement = ServerStatement(worker.IndexRows(), list);
    return *statement;
  };
  const auto fetchWhole = [&] {
    if (worker.Settings().onlyWhenChanged) said();  // what was said before the fetch
    const bool fetched = PobierzWszystkieDaneNew(worker, "full", name);
    if (fetched && worker.Settings().onlyWhenChanged) {
      NoteContradictionAfterFetch(worker, state, indexed, name, said());
    }
    return fetched;
  };
  if (onDisk) {
    if (rowsWritten) ZapiszIndexNew(worker.Db(), MergeContextOf(worker), *image, name);
    ReadLocalDates(worker, *image, state);
    ComparisonReport(worker, state);
    if (worker.Settings().onlyWhenChanged) {
      if (!NeedsWholeArchive(worker, state, indexed, *image, name)) {
        return kOutcomeUnchanged;  // data.db stays as it is, not even rewritten
      }
      // A whole fetch already left this very difference: another one today
      // would only leave it again.
      if (NotedContradiction(worker.Settings().dataDir, name) == said() &&
          DownloadedToday(worker, name)) {
        worker.Log().Detail("Dane serwera niespójne, bez zmian od pobrania : " + name);
        return kOutcomeInconsistent;
      }
    }
    return fetchWhole() ? kOutcomeFull : kOutcomeFullFailed;
  }
  worker.Log().Detail("Pobieram wszystkie dane do : " + g3);
  if (!fetchWhole()) return kOutcomeAllFailed;
  platform::Os().clock->Beep();
  return kOutcomeAll;
}

}  // namespace

uint16_t ZnajdzDane(GroupUpdateState& state, int32_t number) {
  for (; state.positioned < state.records.size(); ++state.positioned) {
    state.positions.emplace(state.records[state.positioned].number, state.positioned);
  }
  if (auto found = state.positions.find(number); found != state.positions.end()) {
    return static_cast<uint16_t>(found->second);
  }
  InstrumentRecord record;
  record.number = number;
  state.records.push_back(record);
  state.positions.emplace(number, state.records.size() - 1);
  state.positioned = state.records.size();
  return static_cast<uint16_t>(state.records.size() - 1);
}

bool JestRodzic(const std::vector<FundEntry>& funds, int32_t lp) {
  // Wczytja_Caly_Indeks_GRP blanks old entries by setting Lp to -1; this test keeps them from
  // matching as parents.
  if (lp <= 0) return false;
  for (const FundEntry& entry : funds) {
    if (entry.Lp == lp) return true;
  }
  return false;
}

bool GetZIPIdx(TPobieracz& worker, const std::string& name, GroupUpdateState& state,
               ReceivedIndex* deferred) {
  worker.Log().Section("<P>GetZIPIdx");
  const uint32_t start = base::Ticks();
  std::vector<std::string> fileList;
  const bool arrived = PobierzIdxFull(worker, name, fileList, deferred);
  if (arrived) {
    for (const std::string& line : fileList) {
      // Five ";"-ended fields; missing ones are empty.
      std::size_t from = 0;
      const std::string_view number = NextField(line, from);
      const std::string_view last = NextField(line, from);
      const std::string_view archive = NextField(line, from);
      const std::string_view first = NextField(line, from);
      const std::string_view parent = NextField(line, from);
      InstrumentRecord& record =
          state.records[ZnajdzDane(state, NumberOrZero(std::string(number)))];
      record.indexLast = DayOf(std::string(last));
      record.archive = archive;
      record.indexFirst = DayOf(std::string(first));
      record.parent = NumberOrZero(std::string(parent));
    }
  }
  worker.Log().Section("</P>GetZIPIdx " + std::to_string(base::Ticks() - start) + "ms");
  return arrived;
}

void ComparisonReport(TPobieracz& worker, GroupUpdateState& state) {
  // The lines are detailed lines; the download list is built in any case,
  // for the updater's rule.
  logs::WorkerLog& log = worker.Log();
  const auto& records = state.records;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const InstrumentRecord& r = records[i];
    if (r.localLast != 0) continue;
    if (r.parent == 0) {
      if (r.indexLast > 0) {
        state.downloadList.push_back(r.number);
        log.Detail("Nowa Inwestycja, Nr petli :" + std::to_string(i) + " IloscDanych : " +
                   std::to_string(records.size() - 1) + " " + std::to_string(r.number));
      } else {
        log.Detail(std::to_string(r.number) + " " + DateText(r.indexLast) + " " +
                   DateText(r.localLast));
      }
    } else if (log.DetailedLog() &&
               JestRodzic(worker.AllFunds(), r.parent)) {  // a detailed line only
      log.Detail("Jest Rodzic");
    }
  }
  const uint16_t u = state.listStart;
  for (const InstrumentRecord& r : records) {
    if (r.parent != 0 || !(u < r.indexLast)) continue;
    const bool behind = u > r.localLast && r.serverDate > r.localLast;
    if (!behind && r.localFirst == r.indexFirst) continue;
    log.Detail("Nazwa : " + std::to_string(r.number) + " Lokalne : " + DateText(r.localLast) +
               " Data na serwerze : " + DateText(r.serverDate) + " Data arch na : " +
               DateText(r.indexLast) + " Od dnia na serw : " + DateText(r.indexFirst) +
               " Od dnia lokal : " + DateText(r.localFirst) + " Jednostki Od : " + DateText(u));
    state.downloadList.push_back(r.number);
    log.Detail("Do Listy pobran : " + std::to_string(r.number));
  }
  log.Detail("Get.Count : " + std::to_string(state.downloadList.size()));
  for (std::size_t i = 0; i < state.downloadList.size(); ++i) {
    log.Detail("Get.Count[" + std::to_string(i) + "]=" + std::to_string(state.downloadList[i]));
  }
}

bool PobierzDaneNew(TPobieracz& worker, const std::string& g3, const std::string& name) {
  logs::WorkerLog& log = worker.Log();
  log.Section("<P>Pobierz Dane New: " + name + " NewZIP : -1");
  const uint32_t start = base::Ticks();
  std::string outcome;
  try {
    outcome = UpdateGroup(worker, g3, name);
  } catch (const std::exception& e) {
    outcome = e.what();
  }
  log.Failure(kOutcomePrefix + outcome);
  worker.RecordOutcome(name, outcome);
  worker.reCheckInterval = kReCheckAfterGroup;
  log.Section("</P>Pobierz Dane New : " + std::to_string(base::Ticks() - start) + "ms " + name +
              " NewZIP : True");
  // The result says nothing about success; that is found only in the recorded outcome.
  return true;
}

void RunGroupLoop(TPobieracz& worker) {
  logs::WorkerLog& log = worker.Log();
  log.Section("<P>PobierzLstInw");
  const uint32_t start = base::Ticks();
  try {
    struct Selected {
      std::string name, g3;
    };
    std::vector<Selected> selected;
    {
      db::TSQLiteTable groups(worker.WizardDb(), "Select * From LstGrp Where (WL=1) order by Name");
      for (; !groups.Eof(); groups.Next()) {
        selected.push_back({groups.FieldAsString("Name"), groups.FieldAsString("G3")});
      }
    }
    log.Detail("Count of IndeksOfLst: " + std::to_string(selected.size()));
    // The groups handled so far by their folder's name: Windows takes names
    // that differ only in letter case for one folder.
    std::map<std::string, std::string> folders;
    for (const Selected& group : selected) {
      log.Detail("* * * * * * * * Sprawdzam * * * * * * * * " + group.name);
      if (!IsSafeGroupName(group.name)) {
        // A name from the server that would lead out of the Data folder, or
        // one Windows refuses for a folder.
        log.Failure(kOutcomePrefix + std::string(kOutcomeBadName) + " : " + group.name);
        worker.RecordOutcome(group.name, kOutcomeBadName);
        worker.MarkGroupDone(group.name, false);
        continue;
      }
      const auto [folder, first] = folders.emplace(platform::FoldCase(group.name), group.name);
      if (!first) {
        // The folder is the earlier group's: this one would overwrite its data.db.
        log.Failure(kOutcomePrefix + std::string(kOutcomeNameClash) + " : " + group.name + " = " +
                    folder->second);
        worker.RecordOutcome(group.name, kOutcomeNameClash);
        worker.MarkGroupDone(group.name, false);
        continue;
      }
      platform::EnsureOneDirectory(
          platform::HostPath(GroupDirectory(worker.Settings().dataDir, group.name)));
      if (PobierzDaneNew(worker, group.g3, group.name)) {
        // A row that already says so is not written again (a round with
        // nothing new then writes nothing).
        db::downloader::WykonajSQL(worker.Db(),
                                   "Update LstGrp SET NP='0', NZ='0', OnSRV=1 Where Name=?1 "
                                   "And (NP Is Not 0 Or NZ Is Not 0 Or OnSRV Is Not 1)",
                                   {group.name});
        log.Detail("Sprawdzone dane : " + group.name);
      }
    }
  } catch (const std::exception& e) {
    log.Failure(std::string("EXCEPT Line 2293: ") + e.what());
  }
  log.Section("</P>PobierzLstInw " + std::to_string(base::Ticks() - start) + "ms");
}

}  // namespace kestrova::net
