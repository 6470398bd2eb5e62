// The worker's group loop (RunGroupLoop, its log section "PobierzLstInw") and the per-group driver
// PobierzDaneNew: index, date list, the summary of the data.db on disk, the
// comparison report, then the full archive and the rebuild. Every group ends
// with one outcome line in the download log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/downloader.h"
#include "net/index_downloads.h"

namespace kestrova::net {

/// One instrument as the driver compares it. Day numbers count days since
/// 30 December 1899; 0 is no date.
struct InstrumentRecord {
  int32_t number = 0;
  int32_t parent = 0;       // G7, 0 = none
  std::string archive;      // ZIP
  uint16_t indexLast = 0;   // DO
  uint16_t indexFirst = 0;  // OD
  uint16_t serverDate = 0;  // from the date list
  uint16_t localFirst = 0;  // from the ArchiveIndex on disk
  uint16_t localLast = 0;
};

/// DaneArray and the download list of one PobierzDaneNew call.
struct GroupUpdateState {
  std::vector<InstrumentRecord> records;
  std::vector<int32_t> downloadList;
  uint16_t listStart = 0;
  // ZnajdzDane's look-up: the first position of each number among the
  // first POSITIONED records (records appended directly are taken in at
  // the next look-up), so a group of thousands of instruments is not
  // searched from the start for each one.
  std::unordered_map<int32_t, std::size_t> positions;
  std::size_t positioned = 0;
};

/// The outcome lines ("EXCEPT Line 4889: " + outcome) of a group.
inline constexpr const char* kOutcomeFull = "pobrałem Full";
inline constexpr const char* kOutcomeAll = "Pobrałem Wszystkie";
inline constexpr const char* kOutcomeIndexFailed = "Odp ZIP - CRC Error";
inline constexpr const char* kOutcomeDatesFailed = "CRC Error - Pobieranie DAT";
inline constexpr const char* kOutcomeFullFailed = "Nie pobrałem danych Full";
inline constexpr const char* kOutcomeAllFailed = "Nie pobrałem wszystkich danych";
inline constexpr const char* kOutcomeBadName = "Niedozwolona nazwa grupy";
/// A group whose name differs from an earlier group's of the round only in
/// letter case: both would share one folder, so the later one is not built.
inline constexpr const char* kOutcomeNameClash =
    "Nazwa grupy różni się od innej tylko wielkością liter";
inline constexpr const char* kOutcomePrefix = "EXCEPT Line 4889: ";

/// The worker's group loop: every group with WL=1, by name.
void RunGroupLoop(TPobieracz& worker);

/// Brings one group up to date. Always true.
bool PobierzDaneNew(TPobieracz& worker, const std::string& g3, const std::string& name);

/// Fills STATE from the group's index (PobierzIdxFull); false when the index
/// did not arrive. With DEFERRED given, the index is not yet written into
/// Indeks (see PobierzIdxFull).
bool GetZIPIdx(TPobieracz& worker, const std::string& name, GroupUpdateState& state,
               ReceivedIndex* deferred = nullptr);

/// The position of NUMBER's record, added when missing. Positions are 16-bit.
uint16_t ZnajdzDane(GroupUpdateState& state, int32_t number);

/// True when LP is above 0 and some entry of FUNDS (the worker's AllFunds) has it.
bool JestRodzic(const std::vector<FundEntry>& funds, int32_t lp);

/// Writes the comparison report (detailed lines) and fills the download list.
void ComparisonReport(TPobieracz& worker, GroupUpdateState& state);

}  // namespace kestrova::net
