/*
 * Lowers the file size limit of the whole process and keeps the earlier limit and signal handler
 * in Saved for the destructor.
 */
#include "support/file_size_limit.h"

#include <signal.h>
#include <sys/resource.h>

namespace kestrova::testing_support {

struct FileSizeLimit::Saved {
  rlimit limit{};
  sighandler_t handler = SIG_DFL;
};

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) : saved_(std::make_unique<Saved>()) {
  getrlimit(RLIMIT_FSIZE, &saved_->limit);
  saved_->handler = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved_->limit;
  // The hard limit stays as it was, so the destructor can raise the soft one again without
  // privileges.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_->limit);
  signal(SIGXFSZ, saved_->handler);
}

}  // namespace kestrova::testing_support
