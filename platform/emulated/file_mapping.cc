#include "platform/file_mapping.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/machine.h"

namespace kestrova::platform {

// A mapping object: its own duplicate of the file descriptor (the object
// keeps the file open, as on Windows, so its owner may close its handle)
// and its size. Named objects are listed process-wide while they live.
class FileMappingObject {
 public:
  FileMappingObject(int fd, size_t size, uint32_t protect, std::string name)
      : fd_(fd), size_(size), protect_(protect), name_(std::move(name)) {}
  ~FileMappingObject();
  FileMappingObject(const FileMappingObject&) = delete;
  FileMappingObject& operator=(const FileMappingObject&) = delete;

  int Fd() const { return fd_; }
  size_t Size() const { return size_; }
  uint32_t Protect() const { return protect_; }

 private:
  int fd_;
  size_t size_;
  uint32_t protect_;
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

uint32_t SystemErrorOf(int err) {
  switch (err) {
    case EBADF:
      return kErrorInvalidHandle;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kErrorDiskFull;
    case EACCES:
    case EPERM:
      return kErrorAccessDenied;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    default:
      return kErrorInvalidParameter;
  }
}

bool ValidProtection(uint32_t protect) {
  return protect == kPageReadOnly || protect == kPageReadWrite || protect == kPageWriteCopy;
}

}  // namespace

FileMappingObject::~FileMappingObject() {
  if (!name_.empty()) {
    std::lock_guard lock(NamesMutex());
    auto it = Names().find(name_);
    // Only this object's own entry goes: a later object of the same name
    // may already have taken the name over.
    if (it != Names().end() && it->second.expired()) Names().erase(it);
  }
  ::close(fd_);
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

  int flags = ::fcntl(fd, F_GETFL);
  if (fd < 0 || flags < 0) {
    result.error = kErrorInvalidHandle;
    return result;
  }
  if (!ValidProtection(protect)) {
    result.error = kErrorInvalidParameter;
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    result.error = SystemErrorOf(errno);
    return result;
  }
  size_t length = size;
  if (size == 0) {
    // Size 0 maps the whole file; an empty file cannot be mapped.
    if (st.st_size <= 0) {
      result.error = kErrorFileInvalid;
      return result;
    }
    if (static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
      result.error = kErrorInvalidParameter;
      return result;
    }
    length = static_cast<size_t>(st.st_size);
  } else if (static_cast<uint64_t>(st.st_size) < size) {
    if ((flags & O_ACCMODE) == O_RDONLY || protect != kPageReadWrite) {
      result.error = kErrorAccessDenied;  // only a writable mapping can grow its file
      return result;
    }
    // Reserve the new bytes now: a store into a mapped page the disk has no
    // room for would kill the process instead of failing here.
    int err = ::posix_fallocate(fd, st.st_size, static_cast<off_t>(size) - st.st_size);
    if (err != 0) {
      // Leave the file at its old length when the space was not there.
      if (::ftruncate(fd, st.st_size) != 0) { /* the error reported is the first one */
      }
      result.error = SystemErrorOf(err);
      return result;
    }
  }
  int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    result.error = SystemErrorOf(errno);
    return result;
  }
  result.handle = std::make_shared<FileMappingObject>(own, length, protect, name);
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
  if (data_ != nullptr) ::munmap(data_, length_);
  data_ = nullptr;
  length_ = 0;
  object_.reset();
}

void FileMappingView::Prefetch(size_t offset, size_t length) const {
  if (data_ == nullptr || offset >= length_) return;
  length = std::min(length, length_ - offset);
  // madvise wants a page-aligned start; the view itself starts on a page.
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t start = offset / page * page;
  void* address = data_ + start;
  const size_t span = length + (offset - start);
#ifdef MADV_POPULATE_READ
  if (::madvise(address, span, MADV_POPULATE_READ) == 0) return;
#endif
  ::madvise(address, span, MADV_WILLNEED);
}

FileMappingView FileMappingView::Map(const FileMappingHandle& object, uint32_t access,
                                     uint32_t* error) {
  FileMappingView view;
  if (!object) {
    if (error) *error = kErrorInvalidHandle;
    return view;
  }
  int prot = 0;
  int flags = MAP_SHARED;
  if (access == kFileMapAllAccess || (access & kFileMapWrite) != 0) {
    prot = PROT_READ | PROT_WRITE;
  } else if ((access & kFileMapCopy) != 0) {
    prot = PROT_READ | PROT_WRITE;
    flags = MAP_PRIVATE;
  } else if ((access & kFileMapRead) != 0) {
    prot = PROT_READ;
  }
  if (prot == 0 ||
      ((prot & PROT_WRITE) != 0 && flags == MAP_SHARED && object->Protect() != kPageReadWrite)) {
    if (error) *error = kErrorAccessDenied;
    return view;
  }
  void* data = ::mmap(nullptr, object->Size(), prot, flags, object->Fd(), 0);
  if (data == MAP_FAILED) {
    if (error) *error = SystemErrorOf(errno);
    return view;
  }
  view.object_ = object;
  view.data_ = static_cast<uint8_t*>(data);
  view.length_ = object->Size();
  if (error) *error = 0;
  return view;
}

std::filesystem::path NamedObjectFolder() { return Machine::Current().Root() / "objects"; }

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
  return NamedObjectFolder() / (file + ".lock");
}

NamedMappingLock::~NamedMappingLock() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

NamedMappingLock::NamedMappingLock(NamedMappingLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

NamedMappingLock& NamedMappingLock::operator=(NamedMappingLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

NamedMappingLock NamedMappingLock::Acquire(const std::string& name, std::chrono::milliseconds wait,
                                           std::error_code& error,
                                           const std::function<void()>& waiting) {
  const std::filesystem::path file = NamedMappingLockFile(name);
  std::filesystem::create_directories(file.parent_path(), error);
  // The lock file is never followed through a link: whatever is planted at
  // its name, the lock is taken on a file of its own or not at all.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::error_code(errno, std::system_category());
    return NamedMappingLock();
  }
  // Each call opens the file anew, so two threads of one process exclude
  // each other as two processes do.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool told = false;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error = std::error_code(errno, std::system_category());
      ::close(fd);
      return NamedMappingLock();
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error = std::make_error_code(std::errc::timed_out);
      ::close(fd);
      return NamedMappingLock();
    }
    if (!told && waiting) waiting();
    told = true;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  error.clear();
  return NamedMappingLock(fd);
}

}  // namespace kestrova::platform
