#include "platform/hive_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/regedit_format.h"

namespace kestrova::platform {
namespace fs = std::filesystem;
namespace {

std::string_view HiveRootName(Hive hive) {
  return hive == Hive::Machine ? RootKeyName(RootKey::LocalMachine)
                               : RootKeyName(RootKey::CurrentUser);
}

[[noreturn]] void FailErrno(const std::string& what, const fs::path& path) {
  throw RegistryError(what + " " + path.string() + ": " + std::strerror(errno));
}

// Closes a descriptor when it goes out of scope (and so drops its lock).
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// A file or folder counts as writable when this process may write it and it
// is not marked read-only (no write bit at all), which also holds for root.
bool Writable(const fs::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return ::access(path.c_str(), W_OK) == 0 && (st.st_mode & 0222) != 0;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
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
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno != ENOENT) FailErrno("Cannot open the hive", file);
    FileStamp none;
    if (cache.valid && cache.stamp == none) return;
    cache.tree.Clear();
    cache.stamp = none;
    cache.valid = true;
    return;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) FailErrno("Cannot read the hive", file);
  FileStamp stamp{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  if (cache.valid && cache.stamp == stamp) return;

  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailErrno("Cannot read the hive", file);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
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
  Descriptor lockFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (lockFd.get() < 0) FailErrno("Cannot open the lock file", lockPath);
  while (::flock(lockFd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) FailErrno("Cannot lock", lockPath);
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
  std::string text = WriteHiveText(tree, HiveRootName(hive));

  mode_t mode = 0644;
  struct stat old;
  if (::stat(file.c_str(), &old) == 0) mode = old.st_mode & 07777;

  fs::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++g_temp_counter);
  Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (fd.get() < 0) FailErrno("Cannot create", temp);
  auto fail = [&](const char* what) {
    int saved = errno;
    ::close(fd.release());
    ::unlink(temp.c_str());
    errno = saved;
    FailErrno(what, temp);
  };
  if (::fchmod(fd.get(), mode) != 0) fail("Cannot set the mode of");
  if (!WriteAll(fd.get(), text)) fail("Cannot write");
  if (::fsync(fd.get()) != 0) fail("Cannot flush");
  if (::close(fd.release()) != 0) {
    ::unlink(temp.c_str());
    FailErrno("Cannot close", temp);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    FailErrno("Cannot replace the hive", file);
  }
  // Make the rename itself durable.
  Descriptor dirFd(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) ::fsync(dirFd.get());

  struct stat st;
  Loaded& cache = Cache(hive);
  if (::stat(file.c_str(), &st) == 0) {
    cache.stamp = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  } else {
    cache.valid = false;
  }
}

}  // namespace kestrova::platform
