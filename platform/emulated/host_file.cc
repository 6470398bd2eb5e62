#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/run_incidents.h"

namespace kestrova::platform {
namespace {

std::error_code LastError() { return std::error_code(errno, std::system_category()); }

// A write that found the disk full is the run's concern, not only the
// writer's: the installation tells the user the cause is the local disk.
void NoteDiskFull(const std::error_code& error) {
  if (IsDiskFullError(error.value())) {
    ReportIncident(Incident::DiskFull, "zapis pliku: " + error.message());
  }
}

}  // namespace

HostFile::~HostFile() {
  if (fd_ >= 0) ::close(fd_);
}

HostFile::HostFile(HostFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

HostFile HostFile::Open(const std::filesystem::path& path, int flags, unsigned mode,
                        std::error_code& error) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    error = LastError();
    return HostFile();
  }
  error.clear();
  return HostFile(fd);
}

HostFile HostFile::OpenForRead(const std::filesystem::path& path, std::error_code& error) {
  return Open(path, O_RDONLY, 0, error);
}

HostFile HostFile::OpenRegularForRead(const std::filesystem::path& path, std::error_code& error) {
  HostFile file = Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, error);
  if (!file.IsOpen()) return file;
  struct stat st;
  if (::fstat(file.fd_, &st) != 0) {
    error = LastError();
    return HostFile();
  }
  if (!S_ISREG(st.st_mode)) {
    error = std::make_error_code(std::errc::invalid_argument);
    return HostFile();
  }
  // Reads of a regular file never wait anyway; the flag only kept open()
  // from blocking on a pipe.
  ::fcntl(file.fd_, F_SETFL, ::fcntl(file.fd_, F_GETFL) & ~O_NONBLOCK);
  return file;
}

HostFile HostFile::OpenReadWrite(const std::filesystem::path& path, std::error_code& error) {
  return Open(path, O_RDWR | O_NOFOLLOW, 0, error);
}

HostFile HostFile::OpenOrCreate(const std::filesystem::path& path, unsigned mode,
                                std::error_code& error) {
  return Open(path, O_RDWR | O_CREAT | O_NOFOLLOW, mode, error);
}

HostFile HostFile::OpenForAppend(const std::filesystem::path& path, unsigned mode,
                                 std::error_code& error) {
  return Open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, mode, error);
}

HostFile HostFile::CreateTruncate(const std::filesystem::path& path, unsigned mode,
                                  std::error_code& error) {
  return Open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, mode, error);
}

HostFile HostFile::CreateReadWrite(const std::filesystem::path& path, unsigned mode,
                                   std::error_code& error) {
  return Open(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, mode, error);
}

HostFile HostFile::CreateExclusive(const std::filesystem::path& path, unsigned mode,
                                   std::error_code& error) {
  return Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode, error);
}

HostFile HostFile::CreateExclusiveReadWrite(const std::filesystem::path& path, unsigned mode,
                                            std::error_code& error) {
  return Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode, error);
}

std::optional<size_t> HostFile::Read(void* buffer, size_t size, std::error_code& error) {
  while (true) {
    ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) {
      error.clear();
      return static_cast<size_t>(got);
    }
    if (errno != EINTR) {
      error = LastError();
      return std::nullopt;
    }
  }
}

bool HostFile::WriteAll(const void* data, size_t size, std::error_code& error) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::write(fd_, next, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = LastError();
      NoteDiskFull(error);
      return false;
    }
    if (written == 0) {
      error = std::error_code(ENOSPC, std::system_category());
      NoteDiskFull(error);
      return false;
    }
    next += written;
    size -= static_cast<size_t>(written);
  }
  error.clear();
  return true;
}

bool WriteAllAt(int descriptor, const void* data, size_t size, uint64_t offset,
                std::error_code& error) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::pwrite(descriptor, next, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = std::error_code(written < 0 ? errno : ENOSPC, std::system_category());
      return false;
    }
    next += written;
    size -= static_cast<size_t>(written);
    offset += static_cast<uint64_t>(written);
  }
  error.clear();
  return true;
}

void StartWriteBack(int descriptor, uint64_t offset, uint64_t size) {
  ::sync_file_range(descriptor, static_cast<off_t>(offset), static_cast<off_t>(size),
                    SYNC_FILE_RANGE_WRITE);
}

bool HostFile::DataSync(std::error_code& error) {
  if (::fdatasync(fd_) != 0) {
    error = LastError();
    NoteDiskFull(error);
    return false;
  }
  error.clear();
  return true;
}

bool HostFile::Sync(std::error_code& error) {
  if (::fsync(fd_) != 0) {
    error = LastError();
    return false;
  }
  error.clear();
  return true;
}

bool HostFile::SetMode(unsigned mode, std::error_code& error) {
  if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
    error = LastError();
    return false;
  }
  error.clear();
  return true;
}

bool HostFile::LockExclusive(std::error_code& error) {
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      error = LastError();
      return false;
    }
  }
  error.clear();
  return true;
}

void HostFile::AdviseRandomAccess() {
  if (fd_ >= 0) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_RANDOM);
}

bool HostFile::Close(std::error_code& error) {
  int fd = std::exchange(fd_, -1);
  // The descriptor is gone whatever close reports, so it is never retried.
  if (::close(fd) != 0) {
    error = LastError();
    return false;
  }
  error.clear();
  return true;
}

void SyncDirectory(const std::filesystem::path& directory) {
  int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::optional<std::filesystem::path> RunningExecutable() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe;
}

std::optional<std::filesystem::path> ExecutableDirectory() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe.parent_path();
}

}  // namespace kestrova::platform
