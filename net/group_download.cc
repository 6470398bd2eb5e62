/*
 * Fetches one group's quote archive, replaces the group's local data with it, then saves the index
 * and notes the download. The stages depend on each other in that order, and a failed one throws
 * to a single catch that logs it, so callers learn of it from the returned bool. The database work
 * uses the worker's own connection, and window steps go through the worker.
 */
#include "net/group_download.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

#include "base/file_utils.h"
#include "db/statements.h"
#include "net/index_save.h"
#include "net/requests.h"
#include "net/wizard_context.h"
#include "platform/file_system.h"
#include "platform/machine.h"

namespace kestrova::net {
namespace {

// A failure of one step, named by the text the download log gets.
class DownloadFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deleting first leaves one row per file name, carrying the date and time of the latest download.
void RecordDownload(TPobieracz& worker, const std::string& file) {
  db::downloader::WykonajSQL(worker.Db(), "Delete From Pobrane Where Plik=?1", {file});
  db::downloader::WykonajSQL(worker.Db(),
                             "Insert Into Pobrane (Plik, Data, Godz) Values (?1, ?2, ?3)",
                             {file, TodayText(), NowTimeText()});
}

}  // namespace

// The log and main thread are passed as pointers to what the worker holds or refers to, so the
// context is for use while the worker lives.
ArchiveMergeContext MergeContextOf(TPobieracz& worker) {
  ArchiveMergeContext context;
  context.dataDir = worker.Settings().dataDir;
  context.log = &worker.Log();
  context.mainThread = &worker.MainThread();
  return context;
}

bool PobierzWszystkieDaneNew(TPobieracz& worker, const std::string& file,
                             const std::string& group) {
  logs::WorkerLog& log = worker.Log();
  const std::string& dataDir = worker.Settings().dataDir;
  log.Section("<P>Pobierz Wszystkie Dane NEW : " + file);
  bool result = false;
  try {
    // The group name becomes part of a directory path below, so it is checked before anything is
    // deleted, requested or created.
    if (!IsSafeGroupName(group)) throw DownloadFailure("Niedozwolona nazwa grupy");
    // A file name that fails the check only skips this removal; the request is still made.
    if (IsSafeGroupName(file)) platform::RemoveFile(platform::HostPath(dataDir + file));

    MultipartForm form;
    form.Add("a", "1").Add("FILE", file).Add("DIR", group).Add("c", "c");
    worker.ShowGroupStatus(group, "Pobieram...");
    std::string archive;
    const bool received = PobierzDoStrumienia(worker.Settings().connection.host, kQuoteArchivePath,
                                              form, archive, worker.Requests());
    // Delivers a held figure before the row moves on to its next status or is finished.
    worker.FlushProgress();
    if (!received) {
      worker.MarkGroupDone(group, false);
      throw DownloadFailure("Nie pobrałem danych");
    }

    platform::EnsureDirectory(platform::HostPath(dataDir + "Data\\"));
    const std::string groupDir = GroupDirectory(dataDir, group);
    base::UstawAtrybutArchiwum(groupDir);
    worker.ShowGroupStatus(group, "Dekompresja...");
    auto image = std::make_unique<db::ArchiveIndex>();
    // Only a view into archive, which must stay unchanged until ReplaceGroupData has returned.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(archive.data()),
                                         archive.size());
    if (!ReplaceGroupData(MergeContextOf(worker), *image, group, bytes)) {
      worker.MarkGroupDone(group, false);
      throw DownloadFailure("Nie rozpakowałem danych");
    }
    archive = std::string();  // the reply is no longer needed
    base::UstawAtrybutArchiwum(groupDir);
    ZapiszIndexNew(worker.Db(), MergeContextOf(worker), *image, group);
    // Set before the last two steps, so a failure in them is logged but still returns true; one in
    // ZapiszIndexNew returns false although the data was already replaced.
    result = true;
    worker.MarkGroupDone(group, true);
    // The key joins both names: group "ABC" with file "full" is stored as "ABCfull", which keeps
    // groups apart.
    RecordDownload(worker, group + file);
  } catch (const std::exception& e) {
    log.Failure("EXCEPT Line 4425: " + group + " bo " + e.what());
  }
  log.Section("</P>Pobierz Wszystkie Dane NEW : " + file);
  return result;
}

}  // namespace kestrova::net
