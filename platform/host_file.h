// Files on the host: an open file that closes itself, and the flush of a
// folder after a rename into it. The setup's other layers reach the host's
// files through these, never through the system calls themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace kestrova::platform {

/// One open file of the host; closed when the object ends (which also drops
/// a lock taken through it). Move-only. Every fallible call tells its result
/// and leaves the system's error in ERROR.
class HostFile {
 public:
  /// Permission bits of a file made by Create*: read and write for everyone
  /// the process's file-creation mask lets through.
  static constexpr unsigned kDefaultMode = 0666;

  HostFile() = default;
  ~HostFile();
  HostFile(HostFile&& other) noexcept;
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  /// Opens an existing file for reading.
  static HostFile OpenForRead(const std::filesystem::path& path, std::error_code& error);
  /// Opens an existing plain file for reading, never through a symbolic link
  /// and never waiting on a pipe or device: anything but a regular file
  /// fails (a link with "too many links", the rest with "not a file").
  static HostFile OpenRegularForRead(const std::filesystem::path& path, std::error_code& error);
  // Every open for writing below refuses a symbolic link in the file's place
  // (it fails with "too many levels of symbolic links"): a file the product
  // writes is never the one a link points to.

  /// Opens an existing file for reading and writing.
  static HostFile OpenReadWrite(const std::filesystem::path& path, std::error_code& error);
  /// Opens the file for reading and writing, making it (with MODE) when it
  /// does not exist; its content is kept.
  static HostFile OpenOrCreate(const std::filesystem::path& path, unsigned mode,
                               std::error_code& error);
  /// Opens the file for writing at its end, making it (with MODE) when it
  /// does not exist.
  static HostFile OpenForAppend(const std::filesystem::path& path, unsigned mode,
                                std::error_code& error);
  /// Makes the file or empties the existing one, for writing only.
  static HostFile CreateTruncate(const std::filesystem::path& path, unsigned mode,
                                 std::error_code& error);
  /// Makes the file or empties the existing one, for reading and writing.
  static HostFile CreateReadWrite(const std::filesystem::path& path, unsigned mode,
                                  std::error_code& error);
  /// Makes a new file for writing; fails when the name is already taken, so
  /// nothing another program put there is ever overwritten.
  static HostFile CreateExclusive(const std::filesystem::path& path, unsigned mode,
                                  std::error_code& error);
  /// As CreateExclusive, opened for reading and writing.
  static HostFile CreateExclusiveReadWrite(const std::filesystem::path& path, unsigned mode,
                                           std::error_code& error);

  bool IsOpen() const { return fd_ >= 0; }

  /// Reads up to SIZE bytes; nullopt on a failure, 0 at the end of the file.
  std::optional<size_t> Read(void* buffer, size_t size, std::error_code& error);
  /// Stores every byte, resuming after a partial write. A file that takes no
  /// more (a full disk) fails with "no space" rather than passing a short
  /// write for a whole one.
  bool WriteAll(const void* data, size_t size, std::error_code& error);
  /// Puts the file's content (and the metadata needed to read it) on disk.
  bool DataSync(std::error_code& error);
  /// Puts the file's content and all its metadata on disk.
  bool Sync(std::error_code& error);
  /// Sets the permission bits, whatever the file-creation mask.
  bool SetMode(unsigned mode, std::error_code& error);
  /// Waits for the exclusive advisory lock of the file.
  bool LockExclusive(std::error_code& error);
  /// Tells the system that the file is read and written at random places,
  /// so that it does not read ahead. Only a hint: nothing fails.
  void AdviseRandomAccess();
  /// Closes now; false when the last buffered data may not have reached the
  /// file. The object is closed afterwards in any case.
  bool Close(std::error_code& error);

  /// The system's descriptor, for the calls that work on an open file (the
  /// file mapping); it stays owned by this object.
  int Descriptor() const { return fd_; }

 private:
  explicit HostFile(int fd) : fd_(fd) {}
  static HostFile Open(const std::filesystem::path& path, int flags, unsigned mode,
                       std::error_code& error);

  int fd_ = -1;
};

/// Stores SIZE bytes at OFFSET of the open file DESCRIPTOR (which stays
/// where it was), resuming after a partial write, so that several threads
/// may fill parts of one file at once. A file that takes no more fails with
/// "no space". Unlike HostFile::WriteAll it notes no incident of the run:
/// the caller decides what the failure means.
bool WriteAllAt(int descriptor, const void* data, size_t size, uint64_t offset,
                std::error_code& error);

/// Starts writing SIZE bytes at OFFSET of DESCRIPTOR to disk without
/// waiting for it to end, so that a later flush of the file has less to
/// wait for. Best effort: nothing is reported.
void StartWriteBack(int descriptor, uint64_t offset, uint64_t size);

/// Flushes the entries of DIRECTORY (the current folder when empty) to disk,
/// so that a rename into it survives a power cut. Best effort: a folder that
/// cannot be opened is left as it is.
void SyncDirectory(const std::filesystem::path& directory);

/// The running program's own file; nullopt when the system cannot tell.
std::optional<std::filesystem::path> RunningExecutable();

/// The folder holding the running program; nullopt when the system cannot
/// tell.
std::optional<std::filesystem::path> ExecutableDirectory();

}  // namespace kestrova::platform
