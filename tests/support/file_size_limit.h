// Test support: a limit on the size of the files the process writes, the way
// a test makes a disk that is full after a given number of bytes.
#pragma once

#include <cstdint>
#include <memory>

namespace kestrova::testing_support {

/// Until it ends, a write beyond BYTES in any file fails with "file too
/// large" (EFBIG) instead of raising SIGXFSZ; the earlier limit and signal
/// handling come back afterwards, and the run's record of a full disk is
/// cleared. Only the Linux tests have it (a resource limit of the process):
/// on Windows there is none, and making one ends the test program, so a
/// test that needs it is left out of the Windows run (tests/CMakeLists.txt).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace kestrova::testing_support
