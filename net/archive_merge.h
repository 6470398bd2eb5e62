// The downloader's work on a group's quote file: building data.db from the
// received archive (AktualizujNew), reading back the index of the file on
// disk (CzytajIndexArchiwum), and the safe rebuild the group download uses
// (ReplaceGroupData): the new file replaces the group's data only once it
// has been built whole.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "db/quote_file_layout.h"
#include "logs/worker_log.h"
#include "platform/file_system.h"
#include "platform/main_thread.h"
#include "platform/user_interaction.h"

namespace kestrova::net {

/// What the archive routines take from the downloader.
struct ArchiveMergeContext {
  std::string dataDir;                         // DataDir, ending with "\"
  logs::WorkerLog* log = nullptr;              // null: no log
  platform::MainThread* mainThread = nullptr;  // runs the error box; null: run here
  platform::UserInteraction* user = nullptr;   // shows the error box; null: Os().user
};

/// DataDir + "Data\" + GROUP.
std::string GroupDirectory(const std::string& dataDir, const std::string& group);
/// DataDir + "Data\" + GROUP + "\data.db".
std::string ArchiveFilePath(const std::string& dataDir, const std::string& group);
/// The name of the group's file mapping object: "Updates" + GROUP.
std::string UpdatesMappingName(const std::string& group);
/// True when GROUP names one folder below DataDir\Data: not empty, not "."
/// or "..", no "\", "/", ":" and no control character, and a name Windows
/// takes for a folder (not "CON", "AUX.txt", "a?", "name."). The group names
/// come from the data server, and no name may steer a file outside its
/// folder or fail to name one.
bool IsSafeGroupName(const std::string& group);

/// Builds the group's data.db from ARCHIVE (the received ZIP archive) and
/// fills IMAGE with its index. The file is built beside the old one and put
/// in its place only when the build succeeded: a failed build leaves an
/// existing data.db as it was. True when every entry was written.
bool AktualizujNew(const ArchiveMergeContext& context, db::ArchiveIndex& image,
                   const std::string& group, std::span<const uint8_t> archive);

/// The file work of AktualizujNew, also used by "kvdata build". Takes the
/// machine-wide hold on MAPPING_NAME (waiting while another program builds
/// the same group), makes a new file beside TARGET (a host path) through
/// the platform's replacement, runs BEFORE_BUILD (when given; false stops),
/// builds the file with records of KIND through the mapping MAPPING_NAME,
/// flushes it to disk and renames it over TARGET. An archive without
/// entries never replaces a TARGET that holds instruments. On failure the
/// new file is removed and TARGET is untouched. FAILURE_LINES, when given,
/// receives the failure lines and the reason a file cannot be made.
bool BuildDataFile(const platform::NativePath& target, db::RecordKind kind,
                   const std::string& mappingName, std::span<const uint8_t> archive,
                   db::ArchiveIndex& image, logs::WorkerLog& log,
                   const std::function<bool()>& beforeBuild = {},
                   std::vector<std::string>* failureLines = nullptr);

/// Reads the ArchiveIndex of the group's data.db into IMAGE. False when
/// there is no data.db yet or it cannot be read.
bool CzytajIndexArchiwum(const ArchiveMergeContext& context, const std::string& group,
                         db::ArchiveIndex& image);

/// The group download's rebuild: makes sure the group directory exists,
/// builds the new data.db with AktualizujNew and, only when that succeeded,
/// removes everything else the group directory held (still holding the
/// group's build, so another program's build is never disturbed). On failure the group
/// directory is left exactly as it was. The result is AktualizujNew's.
bool ReplaceGroupData(const ArchiveMergeContext& context, db::ArchiveIndex& image,
                      const std::string& group, std::span<const uint8_t> archive);

}  // namespace kestrova::net
