/*
 * Decides whether a freshly built archive still disagrees with what the server said, and remembers
 * that in a note file in the group's folder. ServerStatement condenses the server's answers into a
 * digest, NoteContradictionAfterFetch stores that digest with the reason when a difference is
 * left, and NotedContradiction reads it back for comparison with a later statement. It must run
 * after the fetch has rebuilt the archive, since it reads the archive's index.
 */
#include "net/server_contradiction.h"

#include <memory>
#include <optional>
#include <system_error>

#include "net/archive_merge.h"
#include "net/group_download.h"
#include "net/update_rule.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/md5.h"
#include "platform/replace_file.h"

namespace kestrova::net {
namespace {

// The note holds the statement's 32 digits, then the difference left.
constexpr std::size_t kNoteReadLimit = 4096;
constexpr std::size_t kDigestLength = 32;

std::string NotePath(const std::string& dataDir, const std::string& group) {
  return GroupDirectory(dataDir, group) + "\\" + kContradictionFile;
}

}  // namespace

std::string ServerStatement(const ReplyRows& indexRows, const std::string& dateList) {
  std::string said;
  for (const std::vector<std::string>& row : indexRows) {
    for (const std::string& field : row) said += field + ";";
    said += "\n";
  }
  // The separator keeps rows and date list apart in the digest: a row of "a" and "b" with the list
  // "x" is hashed as "a;b;", a line feed, this byte and "x".
  said += '\x01';
  said += dateList;
  return platform::Md5HexUpper(said);
}

std::string NotedContradiction(const std::string& dataDir, const std::string& group) {
  const std::optional<std::string> note =
      platform::ReadFileStart(platform::HostPath(NotePath(dataDir, group)), kNoteReadLimit);
  // A note too short to hold a digest counts as none, and the empty result can never equal a
  // 32-digit statement.
  if (!note || note->size() < kDigestLength) return {};
  return note->substr(0, kDigestLength);
}

bool NoteContradictionAfterFetch(TPobieracz& worker, const GroupUpdateState& state,
                                 std::size_t indexed, const std::string& group,
                                 const std::string& statement) {
  const std::string dataDir = worker.Settings().dataDir;
  const auto image = std::make_unique<db::ArchiveIndex>();
  std::string reason;
  // When the index cannot be read, the reason stays empty and the group is treated below as having
  // no difference.
  if (CzytajIndexArchiwum(MergeContextOf(worker), group, *image)) {
    // The comparison again, against the archive just built.
    GroupUpdateState after;
    after.records = state.records;
    after.listStart = state.listStart;
    // The records are a copy of the driver's and still carry the local days from before the fetch.
    // Cleared, they show only what the new archive holds, and an instrument it lacks keeps 0.
    for (InstrumentRecord& record : after.records) record.localFirst = record.localLast = 0;
    for (uint32_t k = 0; k < db::kIndexEntryCount; ++k) {
      const db::ArchiveIndexEntry entry = image->Entry(k);
      // The first entry without a positive number ends the used part of the index.
      if (entry.number <= 0) break;
      InstrumentRecord& record = after.records[ZnajdzDane(after, entry.number)];
      record.localFirst = entry.firstDay;
      record.localLast = entry.lastDay;
    }
    worker.Log().Detail("Porównanie po pobraniu : " + group);
    ComparisonReport(worker, after);
    reason = FetchReason(after, indexed, *image, /*fetchedToday=*/true);
  }
  const platform::NativePath note = platform::HostPath(NotePath(dataDir, group));
  if (reason.empty()) {
    // A note left from an earlier round would otherwise go on holding back fetches for a
    // difference that is gone.
    platform::RemoveFile(note);
    return false;
  }
  worker.Log().Detail("Dane serwera niespójne : " + group + " : " + reason);
  std::error_code error;
  // The digest must come first, as NotedContradiction takes the first 32 characters. A failed
  // write is only logged, and the difference is still reported to the caller.
  if (!platform::ReplaceFileWith(note, statement + "\r\n" + reason + "\r\n", error)) {
    worker.Log().Failure("EXCEPT Line 4425: " + group + " bo " + error.message() + ": " +
                         kContradictionFile);
  }
  return true;
}

}  // namespace kestrova::net
