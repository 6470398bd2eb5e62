// TFileMappingStream_San: a stream over a view of a named file mapping,
// through which data.db is read and written. The stream's length is the
// size it was made with; reads and writes are clamped to it, seeks too.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/file_mapping.h"

namespace kestrova::db {

/// A failed creation of the stream, with the product's error text.
class FileMappingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Seek origins.
enum SeekOrigin : uint16_t { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TFileMappingStream_San {
 public:
  /// The mapping of FILE_HANDLE with read/write pages, SIZE bytes (0: the
  /// whole file, and the stream grows with what is written) and NAME.
  /// Throws FileMappingError.
  TFileMappingStream_San(int fileHandle, uint32_t size, const std::string& name);
  /// The general form with the page protection PROTECT.
  TFileMappingStream_San(int fileHandle, uint32_t protect, uint32_t size, const std::string& name);
  /// Unmaps the view and closes the mapping object; the file stays open.
  ~TFileMappingStream_San();
  TFileMappingStream_San(const TFileMappingStream_San&) = delete;
  TFileMappingStream_San& operator=(const TFileMappingStream_San&) = delete;

  /// Copies up to COUNT bytes from the position; returns how many.
  int32_t Read(void* buffer, int32_t count);
  /// Copies up to COUNT bytes to the position; returns how many.
  int32_t Write(const void* buffer, int32_t count);
  /// Moves to OFFSET from ORIGIN, clamped to 0 ... size; returns the position.
  int32_t Seek(int32_t offset, uint16_t origin);
  /// The low 32 bits of OFFSET go to the 32-bit Seek; its result widened.
  int64_t Seek64(int64_t offset, uint16_t origin);

  int64_t Size() const { return size_; }
  int32_t Position() const { return position_; }

  const platform::FileMappingHandle& MapHandle() const { return mapHandle_; }
  int FileHandle() const { return fileHandle_; }
  const std::string& Name() const { return name_; }
  bool AlreadyExisted() const { return alreadyExisted_; }
  /// Start of the mapped view; direct stores at computed offsets go here.
  uint8_t* Memory() const { return memory_; }
  uint32_t ProtectMode() const { return protectMode_; }
  bool Unbounded() const { return unbounded_; }

 private:
  void Create(int fileHandle, uint32_t protect, uint32_t size, const std::string& name);
  /// COUNT limited by the size (when bounded) and by the mapped view.
  int32_t Clamp(int32_t count) const;

  platform::FileMappingHandle mapHandle_;
  int fileHandle_ = -1;
  std::string name_;
  bool alreadyExisted_ = false;
  uint8_t* memory_ = nullptr;
  uint32_t protectMode_ = 0;
  uint32_t size_ = 0;
  bool unbounded_ = false;
  int32_t position_ = 0;
  platform::FileMappingView view_;
};

}  // namespace kestrova::db
