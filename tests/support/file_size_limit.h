// Test support: a limit on the size of the files the process writes, the way
// a test makes a disk that is full after a given number of bytes.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace kestrova::testing_support {

/// Until it ends, a write beyond BYTES in any file fails with "file too
/// large" (EFBIG) instead of raising SIGXFSZ; the earlier limit and signal
/// handling come back afterwards, and the run's record of a full disk is
/// cleared.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previousHandler_ = SIG_DFL;
};

}  // namespace kestrova::testing_support
