// Named file mappings on Windows: CreateFileMappingW over the file's
// handle and MapViewOfFile, the system's own objects. A name is known to
// every program of the session; the process keeps the objects it made so
// that asking again for a name gives the very same object and its size.
#include "platform/file_mapping.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/machine.h"
#include "platform/md5.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {

// A mapping object: the system's handle of the section (which keeps the
// file open, so its owner may close the file) and its size.
class FileMappingObject {
 public:
  FileMappingObject(HANDLE mapping, size_t size, std::string name)
      : mapping_(mapping), size_(size), name_(std::move(name)) {}
  ~FileMappingObject();
  FileMappingObject(const FileMappingObject&) = delete;
  FileMappingObject& operator=(const FileMappingObject&) = delete;

  HANDLE Mapping() const { return mapping_; }
  size_t Size() const { return size_; }

 private:
  HANDLE mapping_;
  size_t size_;
  std::string name_;
};

namespace {

std::mutex& NamesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, std::weak_ptr<FileMappingObject>>& Names() {
  static auto* names = new std::map<std::string, std::weak_ptr<FileMappingObject>>;
  return *names;
}

// The system's name of the mapping NAME: the name itself on the computer;
// on a machine in a folder (the tests) the name carries the folder's mark,
// so two machines of one computer never share an object.
std::wstring SystemName(const std::string& name) {
  const std::filesystem::path root = Machine::Current().Root();
  if (root.empty()) return win32::Wide(name);
  return win32::Wide("Kestrova." + Md5HexUpper(win32::PathUtf8(root)) + "." + name);
}

// The size of a section another program made: its first view's extent.
size_t SectionSize(HANDLE mapping) {
  void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) return 0;
  MEMORY_BASIC_INFORMATION information{};
  const size_t size =
      ::VirtualQuery(view, &information, sizeof information) ? information.RegionSize : 0;
  ::UnmapViewOfFile(view);
  return size;
}

}  // namespace

FileMappingObject::~FileMappingObject() {
  if (!name_.empty()) {
    std::lock_guard lock(NamesMutex());
    auto it = Names().find(name_);
    if (it != Names().end() && it->second.expired()) Names().erase(it);
  }
  ::CloseHandle(mapping_);
}

FileMappingResult CreateFileMapping(int fd, uint32_t protect, uint32_t size,
                                    const std::string& name) {
  FileMappingResult result;
  std::unique_lock<std::mutex> lock(NamesMutex(), std::defer_lock);
  if (!name.empty()) {
    lock.lock();
    auto it = Names().find(name);
    if (it != Names().end()) {
      if (auto existing = it->second.lock()) {
        result.handle = std::move(existing);
        result.alreadyExisted = true;
        return result;
      }
    }
  }
  // Without a file the system would make a mapping of the paging file.
  HANDLE file = win32::HandleOf(fd);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) {
    result.error = kErrorInvalidHandle;
    return result;
  }
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(file, &length)) {
    result.error = ::GetLastError();
    return result;
  }
  const std::wstring systemName = name.empty() ? std::wstring() : SystemName(name);
  // A size above the file's length grows the file (space taken now: a full
  // disk fails here).
  HANDLE mapping = ::CreateFileMappingW(file, nullptr, protect, 0, size,
                                        systemName.empty() ? nullptr : systemName.c_str());
  if (mapping == nullptr) {
    result.error = ::GetLastError();
    return result;
  }
  const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
  size_t objectSize = size != 0 ? size : static_cast<size_t>(length.QuadPart);
  if (existed) objectSize = SectionSize(mapping);
  result.handle = std::make_shared<FileMappingObject>(mapping, objectSize, name);
  result.alreadyExisted = existed;
  if (!name.empty()) Names()[name] = result.handle;
  return result;
}

size_t FileMappingSize(const FileMappingHandle& object) { return object ? object->Size() : 0; }

FileMappingView::~FileMappingView() { Release(); }

FileMappingView::FileMappingView(FileMappingView&& other) noexcept
    : object_(std::move(other.object_)), data_(other.data_), length_(other.length_) {
  other.data_ = nullptr;
  other.length_ = 0;
}

FileMappingView& FileMappingView::operator=(FileMappingView&& other) noexcept {
  if (this != &other) {
    Release();
    object_ = std::move(other.object_);
    data_ = other.data_;
    length_ = other.length_;
    other.data_ = nullptr;
    other.length_ = 0;
  }
  return *this;
}

void FileMappingView::Release() {
  if (data_ != nullptr) ::UnmapViewOfFile(data_);
  data_ = nullptr;
  length_ = 0;
  object_.reset();
}

void FileMappingView::Prefetch(size_t offset, size_t length) const {
  if (data_ == nullptr || offset >= length_) return;
  length = std::min(length, length_ - offset);
  // PrefetchVirtualMemory came with Windows 8: looked up, not linked.
  struct Range {  // WIN32_MEMORY_RANGE_ENTRY
    void* address;
    SIZE_T size;
  };
  using Prefetcher = BOOL(WINAPI*)(HANDLE, ULONG_PTR, Range*, ULONG);
  static const Prefetcher prefetch = reinterpret_cast<Prefetcher>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "PrefetchVirtualMemory")));
  if (prefetch == nullptr) return;
  Range range{data_ + offset, length};
  prefetch(::GetCurrentProcess(), 1, &range, 0);
}

FileMappingView FileMappingView::Map(const FileMappingHandle& object, uint32_t access,
                                     uint32_t* error) {
  FileMappingView view;
  if (!object) {
    if (error) *error = kErrorInvalidHandle;
    return view;
  }
  void* data = ::MapViewOfFile(object->Mapping(), access, 0, 0, object->Size());
  if (data == nullptr) {
    if (error) *error = ::GetLastError();
    return view;
  }
  view.object_ = object;
  view.data_ = static_cast<uint8_t*>(data);
  view.length_ = object->Size();
  if (error) *error = 0;
  return view;
}

std::filesystem::path NamedObjectFolder() {
  const std::filesystem::path root = Machine::Current().Root();
  if (!root.empty()) return root / L"objects";
  // Shared by every program and user of the computer, services included.
  wchar_t common[MAX_PATH];
  const DWORD got = ::GetEnvironmentVariableW(L"ProgramData", common, MAX_PATH);
  const std::filesystem::path base = got > 0 && got < MAX_PATH
                                         ? std::filesystem::path(common)
                                         : std::filesystem::path(L"C:\\ProgramData");
  return base / L"Kestrova PRO" / L"Objects";
}

std::filesystem::path NamedMappingLockFile(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_') {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 15];
    }
  }
  return NamedObjectFolder() / win32::Wide(file + ".lock");
}

NamedMappingLock::~NamedMappingLock() {
  if (fd_ >= 0) ::_close(fd_);  // closing drops the lock
}

NamedMappingLock::NamedMappingLock(NamedMappingLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

NamedMappingLock& NamedMappingLock::operator=(NamedMappingLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

NamedMappingLock NamedMappingLock::Acquire(const std::string& name, std::chrono::milliseconds wait,
                                           std::error_code& error,
                                           const std::function<void()>& waiting) {
  const std::filesystem::path file = NamedMappingLockFile(name);
  std::filesystem::create_directories(file.parent_path(), error);
  // Never through a reparse point: whatever is planted at the name, the
  // lock is taken on a file of its own or not at all.
  HANDLE handle =
      ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = win32::LastError();
    return NamedMappingLock();
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(handle, &information) ||
      win32::IsReparsePoint(information.dwFileAttributes)) {
    ::CloseHandle(handle);
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return NamedMappingLock();
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    ::CloseHandle(handle);
    error = std::make_error_code(std::errc::too_many_files_open);
    return NamedMappingLock();
  }
  NamedMappingLock lock(fd);
  // Each call opens the file anew, so two threads of one process exclude
  // each other as two processes do.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool told = false;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    OVERLAPPED whole{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                     MAXDWORD, &whole)) {
      break;
    }
    if (::GetLastError() != ERROR_LOCK_VIOLATION && ::GetLastError() != ERROR_IO_PENDING) {
      error = win32::LastError();
      return NamedMappingLock();
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error = std::make_error_code(std::errc::timed_out);
      return NamedMappingLock();
    }
    if (!told && waiting) waiting();
    told = true;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  error.clear();
  return lock;
}

}  // namespace kestrova::platform
