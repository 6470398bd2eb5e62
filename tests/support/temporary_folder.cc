/*
 * Creates a uniquely named folder and deletes its whole tree at the end, ignoring cleanup errors.
 */
#include "support/temporary_folder.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace kestrova::testing_support {
namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the X characters in place, so `pattern` holds the real name afterwards.
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  std::error_code ec;
  path_ = fs::canonical(pattern, ec);
  if (ec) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  // Read-only folders a test made must not stop the cleanup.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      // Done before the iterator advances, because advancing opens this folder and needs the
      // rights.
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ec);
}

}  // namespace kestrova::testing_support
