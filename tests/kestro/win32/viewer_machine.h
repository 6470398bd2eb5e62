// Test helper for the Windows viewer: the machine of viewer_test_data.h
// made in the test process, as the setup and the updater leave it:
// settings.db, and each group's data.db built from a received archive that
// the ZIP library writes, by the same build the updater runs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kestro/viewer_test_data.h"

namespace kestrova::kestro::testing {

class ViewerMachine {
 public:
  /// Makes the machine below SCRATCH, makes it the current one and sets
  /// KESTROVA_ROOT for the programs the test starts.
  ViewerMachine(const std::filesystem::path& scratch, const std::vector<TestGroup>& groups);
  ~ViewerMachine();
  ViewerMachine(const ViewerMachine&) = delete;
  ViewerMachine& operator=(const ViewerMachine&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  /// The data directory as the programs name it ("C:\ProgramData\Kestrova\").
  const std::string& DataDir() const { return dataDir_; }
  std::filesystem::path SettingsFile() const;
  std::filesystem::path QuoteFile(const std::string& group) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path oldRoot_;
  std::string dataDir_;
};

}  // namespace kestrova::kestro::testing
