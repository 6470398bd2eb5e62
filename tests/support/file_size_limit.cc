/*
 * Lowers only the soft file size limit and ignores SIGXFSZ, so an oversized write returns an error
 * until the destructor restores both.
 */
#include "support/file_size_limit.h"

namespace kestrova::testing_support {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &saved_);
  previousHandler_ = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved_;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  signal(SIGXFSZ, previousHandler_);
}

}  // namespace kestrova::testing_support
