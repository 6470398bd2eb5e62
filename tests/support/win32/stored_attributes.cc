#include "support/stored_attributes.h"

#include <cstdio>
#include <cstdlib>

namespace kestrova::testing_support {

bool HasStoredAttributes(const std::filesystem::path&) {
  std::fputs(
      "HasStoredAttributes: Windows keeps every file's attributes; leave this test out of the "
      "Windows run\n",
      stderr);
  std::abort();
}

}  // namespace kestrova::testing_support
