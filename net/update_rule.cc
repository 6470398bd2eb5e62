#include "net/update_rule.h"

#include <set>

#include "db/query_table.h"
#include "net/server_contradiction.h"
#include "net/wizard_context.h"

namespace kestrova::net {

bool IsGoodOutcome(const std::string& outcome) {
  // A group whose server contradicts itself holds all the server has.
  return outcome == kOutcomeFull || outcome == kOutcomeAll || outcome == kOutcomeUnchanged ||
         outcome == kOutcomeInconsistent;
}

std::string FetchReason(const GroupUpdateState& state, std::size_t indexed,
                        const db::ArchiveIndex& image, bool fetchedToday) {
  if (!fetchedToday) return "Ostatnie pełne pobranie nie z dzisiaj";
  if (!state.downloadList.empty()) {
    return "Lista pobran : " + std::to_string(state.downloadList.size());
  }
  // The instruments with quotes of their own, as the index names them.
  std::set<int32_t> listed;
  for (std::size_t i = 0; i < indexed && i < state.records.size(); ++i) {
    const InstrumentRecord& r = state.records[i];
    if (r.parent == 0 && r.indexLast > 0) listed.insert(r.number);
  }
  std::set<int32_t> local;
  for (uint32_t k = 0; k < db::kIndexEntryCount; ++k) {
    const int32_t number = image.Entry(k).number;
    if (number <= 0) break;
    local.insert(number);
  }
  for (int32_t number : local) {
    if (!listed.contains(number)) return "Usunieta inwestycja : " + std::to_string(number);
  }
  for (int32_t number : listed) {
    if (!local.contains(number)) return "Nowa inwestycja : " + std::to_string(number);
  }
  // An instrument one day behind: the comparison's second pass lists only
  // those whose last local day lies before the date list's start, so the
  // server's and the index's last days are compared here as well.
  for (const InstrumentRecord& r : state.records) {
    if (r.localLast == 0) continue;
    const bool moved = r.indexFirst != 0 && r.indexFirst != r.localFirst;
    if (r.serverDate > r.localLast || r.indexLast > r.localLast || moved) {
      return "Nowsze dane : " + std::to_string(r.number);
    }
  }
  return {};
}

bool DownloadedToday(TPobieracz& worker, const std::string& group) {
  db::TSQLiteTable rows(worker.Db(), "Select Data From Pobrane Where Plik=?1", {group + "full"});
  for (; !rows.Eof(); rows.Next()) {
    if (rows.FieldAsString("Data") == TodayText()) return true;
  }
  return false;
}

bool NeedsWholeArchive(TPobieracz& worker, const GroupUpdateState& state, std::size_t indexed,
                       const db::ArchiveIndex& image, const std::string& group) {
  const std::string reason = FetchReason(state, indexed, image, DownloadedToday(worker, group));
  worker.Log().Detail(reason.empty() ? "Dane aktualne : " + group
                                     : "Pobieram całość : " + group + " : " + reason);
  return !reason.empty();
}

}  // namespace kestrova::net
