#include "net/archive_merge.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "db/file_mapping_stream.h"
#include "db/quote_file_builder.h"
#include "platform/facilities.h"
#include "platform/host_file.h"
#include "platform/machine.h"

namespace kestrova::net {

namespace fs = std::filesystem;

namespace {

const char kMappingOpen[] = "<P>------------------------- FILE MAPING ----------------------------";
const char kMappingClose[] = "</P>------------------------- FILE MAPING ----------------------------";
/// The new data.db is built under this name beside the old one.
const char kNewFileSuffix[] = ".new";

logs::WorkerLog& LogOf(const ArchiveMergeContext& context) {
  static logs::WorkerLog silent(nullptr, false, false);
  return context.log != nullptr ? *context.log : silent;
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

bool EnsureDirectory(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec);
}

/// Gives the owner write permission on every folder below DIR (never
/// following a symbolic link), so that remove_all can empty them.
void MakeFoldersWritable(const fs::path& dir) {
  std::error_code ec;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
}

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
  return true;
}

bool BuildDataFile(const std::filesystem::path& target, db::RecordKind kind,
                   const std::string& mappingName, std::span<const uint8_t> archive,
                   db::ArchiveIndex& image, logs::WorkerLog& log,
                   const std::function<bool()>& beforeBuild,
                   std::vector<std::string>* failureLines) {
  auto fail = [&](const std::string& line) {
    log.Failure(line);
    if (failureLines != nullptr) failureLines->push_back(line);
  };
  fs::path fresh = target;
  fresh += kNewFileSuffix;
  std::error_code ec;
  platform::HostFile file =
      platform::HostFile::CreateReadWrite(fresh, platform::HostFile::kDefaultMode, ec);
  if (!file.IsOpen()) {
    if (failureLines != nullptr) {
      failureLines->push_back(fresh.string() + ": " + std::strerror(ec.value()));
    }
    return false;
  }
  file.AdviseRandomAccess();
  bool result = false;
  if (!beforeBuild || beforeBuild()) {
    result = db::BuildQuoteFile(file.Descriptor(), mappingName, kind, archive, image, log,
                                failureLines);
  }
  // The new file takes the old one's place only when it was built whole
  // and is on disk: a power cut must not leave a half-written data.db.
  if (result && !file.DataSync(ec)) {
    fail("EXCEPT Line 3972: " + std::string(std::strerror(ec.value())));
    result = false;
  }
  file.Close(ec);
  if (result) {
    fs::rename(fresh, target, ec);
    if (ec) {
      fail("EXCEPT Line 3972: " + ec.message());
      result = false;
    } else {
      platform::SyncDirectory(target.parent_path());
    }
  }
  if (!result) fs::remove(fresh, ec);
  return result;
}

bool AktualizujNew(const ArchiveMergeContext& context, db::ArchiveIndex& image,
                   const std::string& group, std::span<const uint8_t> archive) {
  logs::WorkerLog& log = LogOf(context);
  log.Section("<P>AktualizujNew");
  const auto started = std::chrono::steady_clock::now();
  bool result = false;
  if (IsSafeGroupName(group)) {
    auto directoriesReady = [&] {
      if (EnsureDirectory(platform::HostPath(GroupDirectory(context.dataDir, group))) &&
          EnsureDirectory(platform::HostPath(context.dataDir + "Temp\\"))) {
        return true;
      }
      ShowCantCreateDirectory(context);
      return false;
    };
    result = BuildDataFile(platform::HostPath(ArchiveFilePath(context.dataDir, group)),
                           db::RecordKindOfGroup(group), UpdatesMappingName(group), archive, image,
                           log, directoriesReady);
  } else {
    log.Failure("EXCEPT Line 3972: niedozwolona nazwa grupy \"" + group + "\"");
  }
  log.Section("</P>AktualizujNew" + std::to_string(ElapsedMs(started)) + "ms");
  return result;
}

bool CzytajIndexArchiwum(const ArchiveMergeContext& context, const std::string& group,
                         db::ArchiveIndex& image) {
  logs::WorkerLog& log = LogOf(context);
  if (!IsSafeGroupName(group)) return false;
  const fs::path file = platform::HostPath(ArchiveFilePath(context.dataDir, group));
  std::error_code opened;
  platform::HostFile data = platform::HostFile::OpenReadWrite(file, opened);
  if (!data.IsOpen()) return false;
  data.AdviseRandomAccess();
  bool result = false;
  std::string failure;
  std::unique_ptr<db::TFileMappingStream_San> stream;
  try {
    stream = std::make_unique<db::TFileMappingStream_San>(data.Descriptor(), db::kArchiveIndexSize,
                                                          UpdatesMappingName(group));
    log.Detail(kMappingOpen);
    int32_t read = stream->Read(image.Bytes(), static_cast<int32_t>(image.Size()));
    if (read == static_cast<int32_t>(image.Size())) {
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

bool PodmienDaneGrupy(const ArchiveMergeContext& context, db::ArchiveIndex& image,
                      const std::string& group, std::span<const uint8_t> archive) {
  if (IsSafeGroupName(group)) {
    EnsureDirectory(platform::HostPath(GroupDirectory(context.dataDir, group)));
  }
  if (!AktualizujNew(context, image, group, archive)) return false;

  // The group now holds the new data.db; whatever else an earlier version
  // left in its folder goes, as the download always starts the group afresh.
  const fs::path dir = platform::HostPath(GroupDirectory(context.dataDir, group));
  const fs::path target = platform::HostPath(ArchiveFilePath(context.dataDir, group));
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec)) {
    if (it->path() == target) continue;
    std::error_code removed;
    if (it->is_directory(removed) && !it->is_symlink(removed)) MakeFoldersWritable(it->path());
    fs::remove_all(it->path(), removed);
    if (removed) {
      LogOf(context).Failure("EXCEPT Line 4425: " + group + " bo " + removed.message() + ": " +
                             it->path().filename().string());
    }
  }
  return true;
}

}  // namespace kestrova::net
