#include "support/file_size_limit.h"

#include <cstdio>
#include <cstdlib>

namespace kestrova::testing_support {

struct FileSizeLimit::Saved {};

// Windows has no limit on the size of the files a process writes: a test
// that asks for one would pass without the full disk it is about.
FileSizeLimit::FileSizeLimit(std::uint64_t) {
  std::fputs(
      "FileSizeLimit: no file size limit on Windows; leave this test out of the Windows run\n",
      stderr);
  std::abort();
}

FileSizeLimit::~FileSizeLimit() = default;

}  // namespace kestrova::testing_support
