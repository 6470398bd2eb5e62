/*
 * Creates a named file mapping, maps a view of it and serves reads, writes and seeks as memory
 * operations at one shared position. Both constructors go through Create, which throws unless the
 * object and its view exist. Clamp bounds each transfer, so Read and Write may move fewer bytes
 * than asked. A size of 0 makes the stream unbounded: the view alone then limits transfers, and
 * writes add to the size.
 */
#include "db/file_mapping_stream.h"

#include <algorithm>
#include <cstring>

namespace kestrova::db {

namespace {

std::string CreationErrorText(uint32_t error, uint32_t protect, uint32_t size,
                              const std::string& name) {
  // An error other than the two named is reported as a bad protection mode. Numbers are printed as
  // signed 32-bit values, so a size of 4294967295 shows as -1.
  switch (error) {
    case platform::kErrorInvalidHandle:
      return "The global atom with the name of \"" + name + "\" already exists";
    case platform::kErrorDiskFull:
      return "The disk is full , it's unable to Create the filemappingwith the Size of " +
             std::to_string(static_cast<int32_t>(size)) + " bytes and the Name of \"" + name + "\"";
    default:
      return "The protect mode " + std::to_string(static_cast<int32_t>(protect)) +
             " of filemapping is invalid with the name of \"" + name + "\"";
  }
}

/// The view access that follows from the page protection.
uint32_t ViewAccessFor(uint32_t protect) {
  // The tests run in order and a later match overrides an earlier one; a protection with none of
  // the three bits keeps full access.
  uint32_t access = platform::kFileMapAllAccess;
  if (protect & platform::kPageReadOnly) access = platform::kFileMapRead;
  if (protect & platform::kPageReadWrite) access = platform::kFileMapAllAccess;
  if (protect & platform::kPageWriteCopy) access = platform::kFileMapCopy;
  return access;
}

}  // namespace

TFileMappingStream_San::TFileMappingStream_San(int fileHandle, uint32_t size,
                                               const std::string& name) {
  Create(fileHandle, platform::kPageReadWrite, size, name);
}

TFileMappingStream_San::TFileMappingStream_San(int fileHandle, uint32_t protect, uint32_t size,
                                               const std::string& name) {
  Create(fileHandle, protect, size, name);
}

TFileMappingStream_San::~TFileMappingStream_San() = default;

void TFileMappingStream_San::Create(int fileHandle, uint32_t protect, uint32_t size,
                                    const std::string& name) {
  unbounded_ = size == 0;
  platform::FileMappingResult mapping =
      platform::CreateFileMapping(fileHandle, protect, size, name);
  if (!mapping.handle) {
    throw FileMappingError(CreationErrorText(mapping.error, protect, size, name));
  }
  mapHandle_ = std::move(mapping.handle);
  name_ = name;
  fileHandle_ = fileHandle;
  protectMode_ = protect;
  size_ = size;
  alreadyExisted_ = mapping.alreadyExisted;
  uint32_t error = 0;
  view_ = platform::FileMappingView::Map(mapHandle_, ViewAccessFor(protect), &error);
  if (!view_.Valid()) {
    // Thrown out of a constructor, so the destructor body does not run; the members already built,
    // mapHandle_ among them, are still destroyed.
    throw FileMappingError("System Error.  Code: " + std::to_string(error) + ".");
  }
  memory_ = view_.Data();
}

int32_t TFileMappingStream_San::Clamp(int32_t count) const {
  if (count <= 0) return 0;
  // With 100 bytes mapped, a size of 80 and position 70, the limit is first 30, then 10, so a
  // count of 25 becomes 10. A position at or past the limit gives 0.
  int64_t limit = static_cast<int64_t>(view_.Length()) - position_;
  if (!unbounded_) limit = std::min<int64_t>(limit, static_cast<int64_t>(size_) - position_);
  return static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::max<int64_t>(limit, 0)));
}

int32_t TFileMappingStream_San::Read(void* buffer, int32_t count) {
  count = Clamp(count);
  if (count > 0) std::memcpy(buffer, memory_ + position_, static_cast<size_t>(count));
  position_ += count;
  return count;
}

int32_t TFileMappingStream_San::Write(const void* buffer, int32_t count) {
  count = Clamp(count);
  if (count > 0) std::memcpy(memory_ + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  if (unbounded_) size_ += static_cast<uint32_t>(count);
  return count;
}

int32_t TFileMappingStream_San::Seek(int32_t offset, uint16_t origin) {
  // Summed in 64 bits, so position plus offset cannot overflow before the clamp. With size 100,
  // -10 from the end gives 90 and +10 gives 100.
  int64_t target = offset;
  if (origin == soFromCurrent) target = static_cast<int64_t>(position_) + offset;
  if (origin == soFromEnd) target = static_cast<int64_t>(size_) + offset;
  // The position is a signed 32-bit value: a size beyond its range cannot be reached.
  int64_t top = std::min<int64_t>(size_, INT32_MAX);
  position_ = static_cast<int32_t>(std::clamp<int64_t>(target, 0, top));
  return position_;
}

int64_t TFileMappingStream_San::Seek64(int64_t offset, uint16_t origin) {
  // The low half is read as signed: 4294967295 becomes -1, which from the beginning is clamped to
  // 0.
  return Seek(static_cast<int32_t>(static_cast<uint32_t>(offset & 0xFFFFFFFF)), origin);
}

}  // namespace kestrova::db
