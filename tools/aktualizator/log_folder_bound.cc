/*
 * Lists the folder, sorts the matching logs by last write and deletes those outside the count or
 * the age, sparing files in use. A folder that cannot be listed counts as nothing removed, and a
 * log whose write time cannot be read is left alone.
 */
#include "tools/aktualizator/log_folder_bound.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/file_attributes.h"
#include "platform/file_use.h"

namespace kestrova::aktualizator {
namespace {

struct Log {
  std::string path;
  std::chrono::system_clock::time_point written;
};

bool IsLogName(const std::string& name, const std::string& prefix) {
  constexpr std::string_view kExtension = ".xml";
  // The name must be longer than prefix and extension together, so "Aktualizator_.xml" with
  // nothing between them does not count.
  return name.size() > prefix.size() + kExtension.size() && name.rfind(prefix, 0) == 0 &&
         name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

}  // namespace

int MakeRoomForALog(const std::string& logFolder, std::chrono::system_clock::time_point now,
                    const std::string& prefix, int kept, std::chrono::system_clock::duration age) {
  const std::optional<std::vector<platform::DirEntry>> entries = platform::ListDirectory(logFolder);
  if (!entries) return 0;
  std::vector<Log> logs;
  for (const platform::DirEntry& entry : *entries) {
    if (entry.attributes & (platform::kAttrDirectory | platform::kAttrReparsePoint)) continue;
    if (!IsLogName(entry.name, prefix)) continue;
    const std::string path = logFolder + entry.name;
    if (std::optional<std::chrono::system_clock::time_point> written =
            platform::LastWriteTime(path)) {
      logs.push_back({path, *written});
    }
  }
  // Newest first; of two written at once, the later name.
  std::sort(logs.begin(), logs.end(), [](const Log& a, const Log& b) {
    return a.written != b.written ? a.written > b.written : a.path > b.path;
  });
  std::vector<const Log*> beyond;
  int keeping = 0;
  for (const Log& log : logs) {
    // One place is left for the log about to be written: with KEPT at 168, at most 167 stay. A log
    // exactly AGE old is still kept.
    if (keeping < kept - 1 && now - log.written <= age) {
      ++keeping;
    } else {
      beyond.push_back(&log);
    }
  }
  if (beyond.empty()) return 0;
  // Taken once for the whole pass, and not at all when nothing is to go.
  const platform::FilesInUse open = platform::FilesInUse::Now();
  int removed = 0;
  for (const Log* log : beyond) {
    if (open.Holds(log->path)) continue;
    if (platform::DeleteFileW(log->path)) ++removed;
  }
  return removed;
}

}  // namespace kestrova::aktualizator
