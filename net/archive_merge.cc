#include "net/archive_merge.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include "db/file_mapping_stream.h"
#include "db/quote_file_builder.h"
#include "platform/facilities.h"
#include "platform/file_mapping.h"
#include "platform/file_system.h"
#include "platform/host_file.h"
#include "platform/machine.h"
#include "platform/replace_file.h"
#include "platform/windows_names.h"

namespace kestrova::net {

namespace {

const char kMappingOpen[] = "<P>------------------------- FILE MAPING ----------------------------";
const char kMappingClose[] =
    "</P>------------------------- FILE MAPING ----------------------------";
/// The name earlier versions built the new data.db under, beside the old one.
const char kLegacyNewFileSuffix[] = ".new";

// The worker's log, or one that writes nothing when the merge has none.
logs::WorkerLog LogOf(const ArchiveMergeContext& context) {
  return context.log != nullptr ? *context.log : logs::WorkerLog(nullptr, false, false);
}

long long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

void ShowCantCreateDirectory(const ArchiveMergeContext& context) {
  auto show = [&] {
    platform::UserInteraction* user = context.user != nullptr ? context.user : platform::Os().user;
    if (user != nullptr) {
      user->ShowMessage(platform::MessageKind::Error, "Instalator", "Cant create directory");
    }
  };
  if (context.mainThread != nullptr) {
    context.mainThread->RunAndWait(show);
  } else {
    show();
  }
}

void RemoveAllButDataFile(const ArchiveMergeContext& context, const std::string& group);

}  // namespace

std::string GroupDirectory(const std::string& dataDir, const std::string& group) {
  return dataDir + "Data\\" + group;
}

std::string ArchiveFilePath(const std::string& dataDir, const std::string& group) {
  return GroupDirectory(dataDir, group) + "\\data.db";
}

std::string UpdatesMappingName(const std::string& group) { return "Updates" + group; }

bool IsSafeGroupName(const std::string& group) {
  if (group.empty() || group == "." || group == "..") return false;
  for (unsigned char c : group) {
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
  }
  return !platform::WindowsRefusesName(group);
}

namespace {

/// How long a build waits for another program's build of the same group.
constexpr std::chrono::minutes kBuildWait{10};

/// Takes the machine-wide hold on the group's build (its mapping name),
/// waiting while another program builds it. A failure line tells why a
/// build could not start.
platform::NamedMappingLock HoldGroupBuild(const std::string& mappingName, logs::WorkerLog& log,
                                          std::vector<std::string>* failureLines) {
  std::error_code ec;
  platform::NamedMappingLock lock = platform::NamedMappingLock::Acquire(
      mappingName, kBuildWait, ec,
      [&] { log.Detail("Czekam na koniec innej budowy danych: " + mappingName); });
  if (!lock.Held()) {
    const std::string line =
        "EXCEPT Line 3972: " +
        (ec == std::errc::timed_out
             ? "dane budowane przez inny program (" + mappingName + "), nie doczekałem końca"
             : "nie zablokowałem budowy " + mappingName + ": " + ec.message());
    log.Failure(line);
    if (failureLines != nullptr) failureLines->push_back(line);
  }
  return lock;
}

/// Bytes of TARGET's quote file beyond its index: 0 when it has no
/// instrument (or is no file at all).
uint64_t SlotBytesOf(const platform::NativePath& target) {
  if (!platform::IsRegularFile(target)) return 0;
  const std::optional<uintmax_t> size = platform::FileSize(target);
  return !size || *size <= db::kArchiveIndexSize ? 0 : *size - db::kArchiveIndexSize;
}

/// BuildDataFile with the group's hold already taken.
bool BuildHeldDataFile(const platform::NativePath& target, db::RecordKind kind,
                       const std::string& mappingName, std::span<const uint8_t> archive,
                       db::ArchiveIndex& image, logs::WorkerLog& log,
                       const std::function<bool()>& beforeBuild,
                       std::vector<std::string>* failureLines) {
  auto fail = [&](const std::string& line) {
    log.Failure(line);
    if (failureLines != nullptr) failureLines->push_back(line);
  };
  if (platform::IsDirectory(target)) {
    fail("EXCEPT Line 3972: " + platform::PathText(target) + " jest folderem, nie plikiem");
    return false;
  }
  // Earlier versions built under this one fixed name; a build they lost
  // leaves it behind. The hold on the group says no build uses it now.
  platform::NativePath legacy = target;
  legacy += kLegacyNewFileSuffix;
  platform::RemoveFileOrLink(legacy);

  std::error_code ec;
  platform::ReplacementFile replacement;
  if (!replacement.Begin(target, platform::HostFile::kDefaultMode, ec)) {
    if (failureLines != nullptr) {
      failureLines->push_back(platform::PathText(target) + ": " + ec.message());
    }
    return false;
  }
  replacement.File().AdviseRandomAccess();
  bool result = false;
  if (!beforeBuild || beforeBuild()) {
    result = db::BuildQuoteFile(replacement.File().Descriptor(), mappingName, kind, archive, image,
                                log, failureLines);
  }
  // An archive without entries gives a file without instruments: it never
  // takes the place of a data.db that holds some (a first build may make it).
  if (result && SlotBytesOf(replacement.TemporaryPath()) == 0 && SlotBytesOf(target) > 0) {
    fail("EXCEPT Line 3972: archiwum bez wpisów; " + platform::PathText(target.filename()) + " z " +
         std::to_string(SlotBytesOf(target) / db::DaySlotSize(kind)) +
         " instrumentami zostaje bez zmian");
    result = false;
  }
  // The new file takes the old one's place only when it was built whole
  // and is on disk: a power cut must not leave a half-written data.db.
  if (result && !replacement.Commit(ec)) {
    fail("EXCEPT Line 3972: " + ec.message());
    result = false;
  }
  if (!result) replacement.Discard();
  return result;
}

}  // namespace

bool BuildDataFile(const platform::NativePath& target, db::RecordKind kind,
                   const std::string& mappingName, std::span<const uint8_t> archive,
                   db::ArchiveIndex& image, logs::WorkerLog& log,
                   const std::function<bool()>& beforeBuild,
                   std::vector<std::string>* failureLines) {
  platform::NamedMappingLock hold = HoldGroupBuild(mappingName, log, failureLines);
  if (!hold.Held()) return false;
  return BuildHeldDataFile(target, kind, mappingName, archive, image, log, beforeBuild,
                           failureLines);
}

namespace {

/// AktualizujNew; when CLEAN_GROUP_FOLDER is set, a successful build also
/// removes everything else the group directory held, while the group's
/// hold is still taken (so no other build's file goes with it).
bool BuildGroup(const ArchiveMergeContext& context, db::ArchiveIndex& image,
                const std::string& group, std::span<const uint8_t> archive, bool cleanGroupFolder) {
  logs::WorkerLog log = LogOf(context);
  log.Section("<P>AktualizujNew");
  const auto started = std::chrono::steady_clock::now();
  bool result = false;
  if (IsSafeGroupName(group)) {
    platform::NamedMappingLock hold = HoldGroupBuild(UpdatesMappingName(group), log, nullptr);
    if (hold.Held()) {
      auto directoriesReady = [&] {
        if (platform::EnsureDirectory(platform::HostPath(GroupDirectory(context.dataDir, group))) &&
            platform::EnsureDirectory(platform::HostPath(context.dataDir + "Temp\\"))) {
          return true;
        }
        ShowCantCreateDirectory(context);
        return false;
      };
      result = BuildHeldDataFile(platform::HostPath(ArchiveFilePath(context.dataDir, group)),
                                 db::RecordKindOfGroup(group), UpdatesMappingName(group), archive,
                                 image, log, directoriesReady, nullptr);
      if (result && cleanGroupFolder) RemoveAllButDataFile(context, group);
    }
  } else {
    log.Failure("EXCEPT Line 3972: niedozwolona nazwa grupy \"" + group + "\"");
  }
  log.Section("</P>AktualizujNew" + std::to_string(ElapsedMs(started)) + "ms");
  return result;
}

}  // namespace

bool AktualizujNew(const ArchiveMergeContext& context, db::ArchiveIndex& image,
                   const std::string& group, std::span<const uint8_t> archive) {
  return BuildGroup(context, image, group, archive, false);
}

bool CzytajIndexArchiwum(const ArchiveMergeContext& context, const std::string& group,
                         db::ArchiveIndex& image) {
  logs::WorkerLog log = LogOf(context);
  if (!IsSafeGroupName(group)) return false;
  const platform::NativePath file = platform::HostPath(ArchiveFilePath(context.dataDir, group));
  // Reading never changes the file: it is opened for reading only, never
  // through a link, and a file shorter than the index reads as zeros beyond
  // its end instead of growing to the index's size.
  std::error_code opened;
  platform::HostFile data = platform::HostFile::OpenRegularForRead(file, opened);
  if (!data.IsOpen()) return false;
  const std::optional<uintmax_t> size = platform::FileSize(file);
  if (!size) return false;
  const uint64_t length = *size;
  std::memset(image.Bytes(), 0, image.Size());
  if (length == 0) return true;
  const uint32_t readable =
      static_cast<uint32_t>(std::min<uint64_t>(length, db::kArchiveIndexSize));
  data.AdviseRandomAccess();
  bool result = false;
  std::string failure;
  std::unique_ptr<db::TFileMappingStream_San> stream;
  try {
    // The whole of a short file, the index's part of a whole one.
    stream = std::make_unique<db::TFileMappingStream_San>(
        data.Descriptor(), platform::kPageReadOnly,
        readable == db::kArchiveIndexSize ? db::kArchiveIndexSize : 0, UpdatesMappingName(group));
    log.Detail(kMappingOpen);
    const int32_t read = stream->Read(image.Bytes(), static_cast<int32_t>(readable));
    if (read == static_cast<int32_t>(readable)) {
      result = true;
    } else {
      failure = "Stream read error";
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  const bool mapped = stream != nullptr;
  stream.reset();
  data.Close(opened);
  if (mapped) log.Detail(kMappingClose);
  if (!failure.empty()) log.Failure("EXCEPT Line 3692: " + group + " " + failure);
  return result;
}

bool ReplaceGroupData(const ArchiveMergeContext& context, db::ArchiveIndex& image,
                      const std::string& group, std::span<const uint8_t> archive) {
  if (IsSafeGroupName(group)) {
    platform::EnsureDirectory(platform::HostPath(GroupDirectory(context.dataDir, group)));
  }
  return BuildGroup(context, image, group, archive, true);
}

namespace {

/// The group now holds the new data.db; whatever else an earlier version
/// left in its folder goes, as the download always starts the group afresh.
void RemoveAllButDataFile(const ArchiveMergeContext& context, const std::string& group) {
  const platform::NativePath dir = platform::HostPath(GroupDirectory(context.dataDir, group));
  const platform::NativePath target = platform::HostPath(ArchiveFilePath(context.dataDir, group));
  for (const platform::NativePath& entry :
       platform::FolderEntries(dir).value_or(std::vector<platform::NativePath>())) {
    if (entry == target) continue;
    std::error_code removed;
    if (!platform::RemoveTree(entry, removed)) {
      LogOf(context).Failure("EXCEPT Line 4425: " + group + " bo " + removed.message() + ": " +
                             platform::PathText(entry.filename()));
    }
  }
}

}  // namespace

}  // namespace kestrova::net
