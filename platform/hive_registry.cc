#include "platform/hive_registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/host_file.h"
#include "platform/regedit_format.h"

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

std::atomic<unsigned> g_temp_counter{0};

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
  if (!lockFile.LockExclusive(ec)) Fail("Cannot lock", lockPath, ec);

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
  std::string text = WriteHiveText(tree, HiveRootName(hive));

  mode_t mode = 0644;
  struct stat old;
  if (::stat(file.c_str(), &old) == 0) mode = old.st_mode & 07777;

  fs::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++g_temp_counter);
  std::error_code error;
  HostFile tempFile = HostFile::CreateExclusive(temp, mode, error);
  if (!tempFile.IsOpen()) Fail("Cannot create", temp, error);
  auto fail = [&](const char* what) {
    std::error_code closed;
    tempFile.Close(closed);
    ::unlink(temp.c_str());
    Fail(what, temp, error);
  };
  if (!tempFile.SetMode(mode, error)) fail("Cannot set the mode of");
  if (!tempFile.WriteAll(text.data(), text.size(), error)) fail("Cannot write");
  if (!tempFile.Sync(error)) fail("Cannot flush");
  if (!tempFile.Close(error)) {
    ::unlink(temp.c_str());
    Fail("Cannot close", temp, error);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    FailErrno("Cannot replace the hive", file);
  }
  // Make the rename itself durable.
  SyncDirectory(dir_);

  struct stat st;
  Loaded& cache = Cache(hive);
  if (::stat(file.c_str(), &st) == 0) {
    cache.stamp = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  } else {
    cache.valid = false;
  }
}

}  // namespace kestrova::platform
