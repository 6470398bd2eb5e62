// Test support: a new, empty folder of the host's temporary directory that
// is removed, with everything in it, when the object ends.
#pragma once

#include <filesystem>
#include <string>

namespace kestrova::testing_support {

class TemporaryFolder {
 public:
  /// A folder named PREFIX + six random characters; aborts the test program
  /// when none can be made.
  explicit TemporaryFolder(const std::string& prefix = "kv-test-");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  /// The folder's host path, with every link resolved.
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kestrova::testing_support
