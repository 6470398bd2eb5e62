/*
 * Asks only for the attribute's size; lgetxattr looks at a symbolic link itself, not its target.
 */
#include "support/stored_attributes.h"

#include <sys/xattr.h>

namespace kestrova::testing_support {

bool HasStoredAttributes(const std::filesystem::path& path) {
  return lgetxattr(path.c_str(), "user.DOSATTRIB", nullptr, 0) >= 0;
}

}  // namespace kestrova::testing_support
