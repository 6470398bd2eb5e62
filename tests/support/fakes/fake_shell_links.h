// Shell links for tests: the saves are recorded instead of written.
#pragma once

#include <string>
#include <vector>

#include "platform/shell_links.h"

namespace kestrova::platform {

/// Records the saves; a save into one of FAILINGFOLDERS fails.
class FakeShellLinks : public ShellLinks {
 public:
  struct Saved {
    ShellLink link;
    std::string file;
  };
  bool Save(const ShellLink& link, const std::string& file) override;

  std::vector<Saved> saved;
  std::vector<std::string> failingFolders;
};

}  // namespace kestrova::platform
