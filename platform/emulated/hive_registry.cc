#include "platform/emulated/hive_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/host_file.h"
#include "platform/regedit_format.h"
#include "platform/replace_file.h"
#include "platform/run_incidents.h"

namespace kestrova::platform {
namespace fs = std::filesystem;
namespace {

std::string_view HiveRootName(Hive hive) {
  return hive == Hive::Machine ? RootKeyName(RootKey::LocalMachine)
                               : RootKeyName(RootKey::CurrentUser);
}

[[noreturn]] void Fail(const std::string& what, const fs::path& path,
                       const std::error_code& error) {
  throw RegistryError(what + " " + path.string() + ": " + std::strerror(error.value()));
}

[[noreturn]] void FailErrno(const std::string& what, const fs::path& path) {
  Fail(what, path, std::error_code(errno, std::system_category()));
}

// A file or folder counts as writable when this process may write it and it
// is not marked read-only (no write bit at all), which also holds for root.
bool Writable(const fs::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return ::access(path.c_str(), W_OK) == 0 && (st.st_mode & 0222) != 0;
}

// How often a wait for a hive's lock tries it again.
constexpr std::chrono::milliseconds kLockRetryPause{5};

// Takes the exclusive lock of LOCK_FILE, waiting at most WAIT for another
// program to let it go. False with ERROR (timed_out when the wait ran out).
// The wait tries the lock again and again rather than blocking in the
// kernel: a blocked wait that was given up would still take the lock the
// moment it came free, if only for an instant, and a later write of this
// run that only tries the lock could find it held by its own process.
bool LockWithin(HostFile& lockFile, std::chrono::milliseconds wait, std::error_code& error) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(lockFile.Descriptor(), LOCK_EX | LOCK_NB) == 0) {
      error.clear();
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error = std::error_code(errno, std::system_category());
      return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      error = std::make_error_code(std::errc::timed_out);
      return false;
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kLockRetryPause, deadline - now));
  }
}

std::string Seconds(std::chrono::milliseconds wait) {
  const long long tenths = (wait.count() + 50) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text + " s";
}

}  // namespace

HiveRegistry::HiveRegistry(fs::path registryDir) : dir_(std::move(registryDir)) {}

fs::path HiveRegistry::HiveFile(Hive hive) const {
  return dir_ / (hive == Hive::Machine ? "machine.reg" : "user.reg");
}

bool HiveRegistry::CanWrite(RootKey root) { return CanWriteHive(HiveOf(root)); }

bool HiveRegistry::CanWriteHive(Hive hive) const {
  std::error_code ec;
  fs::path file = HiveFile(hive);
  if (fs::exists(file, ec)) return Writable(file) && Writable(dir_);
  // The hive does not exist yet: the nearest existing folder decides.
  fs::path folder = dir_;
  while (!fs::exists(folder, ec) && folder.has_parent_path() && folder != folder.parent_path()) {
    folder = folder.parent_path();
  }
  return Writable(folder);
}

void HiveRegistry::Refresh(Hive hive) {
  Loaded& cache = Cache(hive);
  fs::path file = HiveFile(hive);
  std::error_code error;
  HostFile hiveFile = HostFile::OpenForRead(file, error);
  if (!hiveFile.IsOpen()) {
    if (error != std::errc::no_such_file_or_directory) Fail("Cannot open the hive", file, error);
    FileStamp none;
    if (cache.valid && cache.stamp == none) return;
    cache.tree.Clear();
    cache.stamp = none;
    cache.valid = true;
    return;
  }
  struct stat st;
  if (::fstat(hiveFile.Descriptor(), &st) != 0) FailErrno("Cannot read the hive", file);
  FileStamp stamp{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  if (cache.valid && cache.stamp == stamp) return;

  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    std::optional<size_t> got = hiveFile.Read(buffer, sizeof buffer, error);
    if (!got) Fail("Cannot read the hive", file, error);
    if (*got == 0) break;
    text.append(buffer, *got);
  }
  cache.valid = false;
  try {
    cache.tree = ParseHiveText(text, HiveRootName(hive));
  } catch (const RegistryError& e) {
    throw RegistryError("The hive " + file.string() + " cannot be parsed: " + e.what());
  }
  cache.stamp = stamp;
  cache.valid = true;
}

void HiveRegistry::ReadHive(Hive hive, const std::function<void(const RegistryTree&)>& reader) {
  std::lock_guard lock(mutex_);
  Refresh(hive);
  reader(Cache(hive).tree);
}

void HiveRegistry::ChangeHive(Hive hive, const std::function<bool(RegistryTree&)>& changer) {
  std::lock_guard lock(mutex_);
  fs::path file = HiveFile(hive);
  if (!CanWriteHive(hive)) {
    throw RegistryError("Access denied: the hive " + file.string() + " cannot be written");
  }
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) throw RegistryError("Cannot create " + dir_.string() + ": " + ec.message());

  fs::path lockPath = file;
  lockPath += ".lock";
  HostFile lockFile = HostFile::OpenOrCreate(lockPath, 0644, ec);
  if (!lockFile.IsOpen()) Fail("Cannot open the lock file", lockPath, ec);
  // Once a write has given up on the hive, the lock will not come free
  // within this run: later writes only try it, so a run does not wait ten
  // seconds for each of its registry values.
  bool& gaveUp = hive == Hive::Machine ? machineGaveUp_ : userGaveUp_;
  if (IncidentHappened(Incident::RegistryLocked) &&
      IncidentDetail(Incident::RegistryLocked) == file.string()) {
    gaveUp = true;  // another registry object of this run met the lock
  }
  const std::chrono::milliseconds wait = gaveUp ? std::chrono::milliseconds(0) : lockWait_;
  if (!LockWithin(lockFile, wait, ec)) {
    if (ec == std::errc::timed_out) {
      const bool first = !gaveUp;
      gaveUp = true;
      const std::string message = "The hive " + file.string() + " is locked by another program (" +
                                  lockPath.string() + "); gave up after " + Seconds(wait);
      if (first) ReportIncident(Incident::RegistryLocked, file.string());
      throw RegistryError(message);
    }
    Fail("Cannot lock", lockPath, ec);
  }

  // Another process may have changed the hive since it was last read. Under
  // the lock the file is always read again, so that no change can be lost
  // even if a new version happened to look like the cached one.
  Loaded& cache = Cache(hive);
  cache.valid = false;
  Refresh(hive);
  try {
    if (!changer(cache.tree)) return;
    Save(hive, cache.tree);
  } catch (...) {
    // The cached tree no longer matches the file: read it again next time.
    cache.valid = false;
    throw;
  }
}

void HiveRegistry::Save(Hive hive, const RegistryTree& tree) {
  fs::path file = HiveFile(hive);
  std::string text = RegFileBytes(WriteHiveText(tree, HiveRootName(hive)));

  std::error_code error;
  if (!ReplaceFileWith(file, text, error, 0644)) Fail("Cannot replace the hive", file, error);

  struct stat st;
  Loaded& cache = Cache(hive);
  if (::stat(file.c_str(), &st) == 0) {
    cache.stamp = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  } else {
    cache.valid = false;
  }
}

}  // namespace kestrova::platform
