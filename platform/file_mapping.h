// Named file mappings as the setup uses them: a mapping object over an open
// file with a size (the file grows to it, the new bytes read as zero) and an
// optional name, and views of that object in memory. A name already in use
// in the process gives the existing object, and the creator learns that it
// "already existed", as the system reports for named mapping objects.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace kestrova::platform {

/// Page protections of a mapping (the system's values).
inline constexpr uint32_t kPageReadOnly = 0x02;
inline constexpr uint32_t kPageReadWrite = 0x04;
inline constexpr uint32_t kPageWriteCopy = 0x08;

/// Access rights of a view.
inline constexpr uint32_t kFileMapCopy = 0x0001;
inline constexpr uint32_t kFileMapWrite = 0x0002;
inline constexpr uint32_t kFileMapRead = 0x0004;
inline constexpr uint32_t kFileMapAllAccess = 0x000F001F;

/// The system error codes a failed creation reports.
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorFileInvalid = 1006;

class FileMappingObject;

/// A handle to a mapping object; the object lives while a handle or a view
/// of it does.
using FileMappingHandle = std::shared_ptr<FileMappingObject>;

struct FileMappingResult {
  FileMappingHandle handle;     // null on failure
  bool alreadyExisted = false;  // the name was in use before this call
  uint32_t error = 0;           // system error code when handle is null
};

/// Creates (or opens, when NAME is in use) the mapping object of the open
/// file FD with PROTECT and SIZE bytes. A SIZE above the file's length grows
/// the file to it (space is reserved, so a full disk fails here and not on a
/// later store); SIZE 0 maps the whole file. An empty NAME gives an unnamed
/// object. An existing object keeps its own file and size.
FileMappingResult CreateFileMapping(int fd, uint32_t protect, uint32_t size,
                                    const std::string& name);

/// A view of a whole mapping object in memory, unmapped when destroyed.
class FileMappingView {
 public:
  FileMappingView() = default;
  ~FileMappingView();
  FileMappingView(FileMappingView&& other) noexcept;
  FileMappingView& operator=(FileMappingView&& other) noexcept;
  FileMappingView(const FileMappingView&) = delete;
  FileMappingView& operator=(const FileMappingView&) = delete;

  /// Maps the whole of OBJECT with ACCESS (kFileMap...); an empty view and
  /// ERROR set when it cannot be mapped.
  static FileMappingView Map(const FileMappingHandle& object, uint32_t access, uint32_t* error);

  uint8_t* Data() const { return data_; }
  size_t Length() const { return length_; }
  bool Valid() const { return data_ != nullptr; }

  /// Brings the pages of LENGTH bytes at OFFSET in at once, as the system's
  /// PrefetchVirtualMemory does, so a reader about to pass over them does
  /// not stop on a fault every few pages. Only a hint: the part outside the
  /// view, or a system that cannot, is passed over.
  void Prefetch(size_t offset, size_t length) const;

 private:
  void Release();

  FileMappingHandle object_;
  uint8_t* data_ = nullptr;
  size_t length_ = 0;
};

/// The size in bytes of a mapping object.
size_t FileMappingSize(const FileMappingHandle& object);

/// The hold of one process (or thread) on a mapping name across the whole
/// machine. A named mapping object is shared by every program of the
/// system; the work a name stands for (building a group's data.db) must
/// therefore be done by one program at a time. The hold is an advisory lock
/// on a file named after the mapping in the machine's object folder; the
/// system drops it when its holder ends, however it ends, so a killed
/// program never leaves a name held. Move-only; released when destroyed.
class NamedMappingLock {
 public:
  NamedMappingLock() = default;
  ~NamedMappingLock();
  NamedMappingLock(NamedMappingLock&& other) noexcept;
  NamedMappingLock& operator=(NamedMappingLock&& other) noexcept;
  NamedMappingLock(const NamedMappingLock&) = delete;
  NamedMappingLock& operator=(const NamedMappingLock&) = delete;

  /// Takes the hold on NAME, waiting up to WAIT while another holder has it.
  /// WAITING (when given) is called once when the name is found held.
  /// An empty lock with ERROR set when the wait ran out ("timed out") or the
  /// lock file cannot be made.
  static NamedMappingLock Acquire(const std::string& name, std::chrono::milliseconds wait,
                                  std::error_code& error,
                                  const std::function<void()>& waiting = {});

  bool Held() const { return fd_ >= 0; }

 private:
  explicit NamedMappingLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

/// The folder of the machine's mapping-name lock files.
std::filesystem::path NamedObjectFolder();
/// The lock file of the mapping name NAME: every character outside letters,
/// digits, "-" and "_" is written as "%" and two hexadecimal digits, so no
/// name can reach outside the folder.
std::filesystem::path NamedMappingLockFile(const std::string& name);

}  // namespace kestrova::platform
