// Open files on Windows: CreateFileW under the hood, with every sharing mode
// granted (so that, as on the other hosts, a reader never keeps a writer
// out), a descriptor of the C runtime over the handle, and never a reparse
// point (a symbolic link or junction) where the program writes.
#include "platform/host_file.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <utility>

#include "platform/run_incidents.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace {

// The open flags of this host (the bits of <fcntl.h> it has, and those it
// lacks as bits of our own above them).
constexpr int kNoFollow = 0x100000;
constexpr int kRegularOnly = 0x200000;

std::error_code Errno(int value) { return std::error_code(value, std::generic_category()); }

void NoteDiskFull(const std::error_code& error) {
  if (IsDiskFullError(error.value())) {
    ReportIncident(Incident::DiskFull, "zapis pliku: " + error.message());
  }
}

// The handle's own attributes; nullopt when the system cannot tell.
std::optional<BY_HANDLE_FILE_INFORMATION> InformationOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(handle, &information)) return std::nullopt;
  return information;
}

}  // namespace

namespace win32 {

HANDLE HandleOf(int fd) {
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

std::optional<DWORD> OwnAttributes(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

std::optional<DWORD> TargetAttributes(const std::filesystem::path& path) {
  const std::optional<DWORD> own = OwnAttributes(path);
  if (!own || !IsReparsePoint(*own)) return own;
  HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<BY_HANDLE_FILE_INFORMATION> information = InformationOf(handle);
  ::CloseHandle(handle);
  if (!information) return std::nullopt;
  return information->dwFileAttributes;
}

std::optional<uint64_t> TargetSize(const std::filesystem::path& path) {
  HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<BY_HANDLE_FILE_INFORMATION> information = InformationOf(handle);
  ::CloseHandle(handle);
  if (!information || IsFolder(information->dwFileAttributes)) return std::nullopt;
  return (static_cast<uint64_t>(information->nFileSizeHigh) << 32) | information->nFileSizeLow;
}

}  // namespace win32

HostFile::~HostFile() {
  if (fd_ >= 0) ::_close(fd_);
}

HostFile::HostFile(HostFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

HostFile HostFile::Open(const std::filesystem::path& path, int flags, unsigned mode,
                        std::error_code& error) {
  const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
  DWORD desired = access == O_RDWR     ? GENERIC_READ | GENERIC_WRITE
                  : access == O_WRONLY ? GENERIC_WRITE
                                       : GENERIC_READ;
  // Writes at the end only, whatever another writer added meanwhile.
  if (flags & O_APPEND) desired = FILE_APPEND_DATA | SYNCHRONIZE | FILE_READ_ATTRIBUTES;
  const bool create = (flags & O_CREAT) != 0;
  const bool exclusive = create && (flags & O_EXCL) != 0;
  const bool truncate = (flags & O_TRUNC) != 0;
  // An existing file is emptied only after it was found to be no link.
  const DWORD disposition = exclusive ? CREATE_NEW : create ? OPEN_ALWAYS : OPEN_EXISTING;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (create && (mode & 0200) == 0) attributes = FILE_ATTRIBUTE_READONLY;
  const bool noFollow = (flags & (kNoFollow | kRegularOnly)) != 0;
  if (noFollow) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;

  HANDLE handle =
      ::CreateFileW(path.c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, disposition, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = win32::LastError();
    return HostFile();
  }
  auto refuse = [&](int value) {
    ::CloseHandle(handle);
    error = Errno(value);
    return HostFile();
  };
  if (noFollow || (flags & kRegularOnly)) {
    const std::optional<BY_HANDLE_FILE_INFORMATION> information = InformationOf(handle);
    if (!information) return refuse(EIO);
    if (win32::IsReparsePoint(information->dwFileAttributes)) return refuse(ELOOP);
    if ((flags & kRegularOnly) && (win32::IsFolder(information->dwFileAttributes) ||
                                   ::GetFileType(handle) != FILE_TYPE_DISK)) {
      return refuse(EINVAL);
    }
  }
  if (truncate && !exclusive) {
    FILE_END_OF_FILE_INFO end{};
    if (!::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end)) {
      error = win32::LastError();
      ::CloseHandle(handle);
      return HostFile();
    }
  }
  int crtFlags = _O_BINARY | _O_NOINHERIT;
  if (access == O_RDONLY && !(flags & O_APPEND)) crtFlags |= _O_RDONLY;
  if (flags & O_APPEND) crtFlags |= _O_APPEND;
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), crtFlags);
  if (fd < 0) {
    ::CloseHandle(handle);
    error = Errno(EMFILE);
    return HostFile();
  }
  error.clear();
  return HostFile(fd);
}

HostFile HostFile::OpenForRead(const std::filesystem::path& path, std::error_code& error) {
  return Open(path, O_RDONLY, 0, error);
}

HostFile HostFile::OpenRegularForRead(const std::filesystem::path& path, std::error_code& error) {
  return Open(path, O_RDONLY | kRegularOnly, 0, error);
}

HostFile HostFile::OpenReadWrite(const std::filesystem::path& path, std::error_code& error) {
  return Open(path, O_RDWR | kNoFollow, 0, error);
}

HostFile HostFile::OpenOrCreate(const std::filesystem::path& path, unsigned mode,
                                std::error_code& error) {
  return Open(path, O_RDWR | O_CREAT | kNoFollow, mode, error);
}

HostFile HostFile::OpenForAppend(const std::filesystem::path& path, unsigned mode,
                                 std::error_code& error) {
  return Open(path, O_WRONLY | O_CREAT | O_APPEND | kNoFollow, mode, error);
}

HostFile HostFile::CreateTruncate(const std::filesystem::path& path, unsigned mode,
                                  std::error_code& error) {
  return Open(path, O_WRONLY | O_CREAT | O_TRUNC | kNoFollow, mode, error);
}

HostFile HostFile::CreateReadWrite(const std::filesystem::path& path, unsigned mode,
                                   std::error_code& error) {
  return Open(path, O_RDWR | O_CREAT | O_TRUNC | kNoFollow, mode, error);
}

HostFile HostFile::CreateExclusive(const std::filesystem::path& path, unsigned mode,
                                   std::error_code& error) {
  return Open(path, O_WRONLY | O_CREAT | O_EXCL | kNoFollow, mode, error);
}

HostFile HostFile::CreateExclusiveReadWrite(const std::filesystem::path& path, unsigned mode,
                                            std::error_code& error) {
  return Open(path, O_RDWR | O_CREAT | O_EXCL | kNoFollow, mode, error);
}

std::optional<size_t> HostFile::Read(void* buffer, size_t size, std::error_code& error) {
  const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!::ReadFile(win32::HandleOf(fd_), buffer, chunk, &got, nullptr)) {
    if (::GetLastError() == ERROR_HANDLE_EOF || ::GetLastError() == ERROR_BROKEN_PIPE) {
      error.clear();
      return 0;
    }
    error = win32::LastError();
    return std::nullopt;
  }
  error.clear();
  return static_cast<size_t>(got);
}

bool HostFile::WriteAll(const void* data, size_t size, std::error_code& error) {
  const char* next = static_cast<const char*>(data);
  HANDLE handle = win32::HandleOf(fd_);
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(handle, next, chunk, &written, nullptr)) {
      error = win32::LastError();
      NoteDiskFull(error);
      return false;
    }
    if (written == 0) {
      error = Errno(ENOSPC);
      NoteDiskFull(error);
      return false;
    }
    next += written;
    size -= written;
  }
  error.clear();
  return true;
}

bool WriteAllAt(int descriptor, const void* data, size_t size, uint64_t offset,
                std::error_code& error) {
  const char* next = static_cast<const char*>(data);
  HANDLE handle = win32::HandleOf(descriptor);
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    // A write at an offset of its own, so threads filling one file never
    // share a file position. The position of the handle does move: the
    // callers write this way only.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    if (!::WriteFile(handle, next, chunk, &written, &at)) {
      error = win32::LastError();
      return false;
    }
    if (written == 0) {
      error = Errno(ENOSPC);
      return false;
    }
    next += written;
    size -= written;
    offset += written;
  }
  error.clear();
  return true;
}

void StartWriteBack(int, uint64_t, uint64_t) {
  // Windows writes a file's dirty pages back by itself; there is no call to
  // start it for a range without waiting.
}

bool HostFile::DataSync(std::error_code& error) {
  if (!::FlushFileBuffers(win32::HandleOf(fd_))) {
    error = win32::LastError();
    NoteDiskFull(error);
    return false;
  }
  error.clear();
  return true;
}

bool HostFile::Sync(std::error_code& error) {
  if (!::FlushFileBuffers(win32::HandleOf(fd_))) {
    error = win32::LastError();
    return false;
  }
  error.clear();
  return true;
}

bool HostFile::SetMode(unsigned mode, std::error_code& error) {
  // Windows keeps one permission bit of its own: read-only.
  HANDLE handle = win32::HandleOf(fd_);
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    error = win32::LastError();
    return false;
  }
  if (mode & 0200)
    basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  else
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)) {
    error = win32::LastError();
    return false;
  }
  error.clear();
  return true;
}

bool HostFile::LockExclusive(std::error_code& error) {
  OVERLAPPED whole{};
  if (!::LockFileEx(win32::HandleOf(fd_), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    error = win32::LastError();
    return false;
  }
  error.clear();
  return true;
}

void HostFile::AdviseRandomAccess() {
  // Windows takes this hint only when the file is opened
  // (FILE_FLAG_RANDOM_ACCESS); an open file keeps what it has.
}

bool HostFile::Close(std::error_code& error) {
  const int fd = std::exchange(fd_, -1);
  if (::_close(fd) != 0) {
    error = Errno(errno);
    return false;
  }
  error.clear();
  return true;
}

void SyncDirectory(const std::filesystem::path&) {
  // A rename on Windows is flushed by the move itself (MOVEFILE_WRITE_THROUGH);
  // a folder cannot be flushed by a program without backup rights.
}

std::optional<std::filesystem::path> RunningExecutable() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD got =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got == 0) return std::nullopt;
    if (got < buffer.size()) {
      buffer.resize(got);
      return std::filesystem::path(buffer);
    }
    if (buffer.size() >= 32768) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::filesystem::path> ExecutableDirectory() {
  std::optional<std::filesystem::path> exe = RunningExecutable();
  if (!exe) return std::nullopt;
  return exe->parent_path();
}

}  // namespace kestrova::platform
